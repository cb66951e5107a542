#!/usr/bin/env bash
# A fake-capacity USB stick for tests, benchmarks and trying by hand: it claims SIZE but keeps only its first
# KEPT_MIB MiB; past them writes are lost and reads answer zeros, or with wrap they land at the start again
# (fakestickfs.py). Names and sizes look right; the data is gone.
#
#   bench/fakestick/fake-stick.sh up FOLDER KEPT_MIB [SIZE=512M] [ext4|exfat] [zeros|wrap]   prints the mount point
#   bench/fakestick/fake-stick.sh down FOLDER
#
# Everything lives under FOLDER (FOLDER/stick is the mount point). The image file is served by a FUSE folder
# that the kernel does not cache, and attached with losetup --direct-io=on, so that a read the stick's file
# system sends to the device reaches the fake. Needs root, python3-fusepy, losetup and mkfs.ext4 or
# mkfs.exfat with mount.exfat-fuse.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
PATH=$PATH:/usr/sbin:/sbin
. "$here/../loopstick.sh"

up() {
    local folder=$1 kept=$2 size=${3:-512M} type=${4:-ext4} past=${5:-zeros}
    if [[ -e $folder/fake/stick.img ]]; then
        echo "fake-stick: $folder is in use; run: $0 down $folder" >&2
        exit 1
    fi
    need_fusepy
    mkdir -p "$folder/backing" "$folder/fake" "$folder/stick"
    # The file system is made on the backing image, whole, as a stick comes formatted from its maker; ext4
    # keeps its tables and journal at the start (packed_meta_blocks), as FAT and exFAT do, so that what falls
    # past the kept part is the files' data.
    truncate -s "$size" "$folder/backing/stick.img"
    case $type in
    exfat) mkfs.exfat "$folder/backing/stick.img" >/dev/null ;;
    ext4) mkfs.ext4 -q -F -E packed_meta_blocks=1 "$folder/backing/stick.img" 2>/dev/null ;;
    *) echo "fake-stick: unknown file system $type" >&2; exit 2 ;;
    esac
    /usr/bin/python3 "$here/fakestickfs.py" "$folder/backing" "$folder/fake" $((kept * 1024 * 1024)) "$past" \
        >"$folder/fakestickfs.log" 2>&1 &
    echo $! >"$folder/fakestickfs.pid"
    wait_for_fuse fake-stick "$folder/fake" "$folder/fakestickfs.log" || exit 1
    mount_stick "$folder" "$folder/fake/stick.img" "$type" --direct-io=on
}

down() {
    take_down "$1" "$1/fake" "$1/fakestickfs.pid"
}

case ${1:-} in
up)
    shift
    (($# >= 2)) || { sed -n '2,12p' "$0" >&2; exit 2; }
    up "$@"
    ;;
down) shift; down "$@" ;;
*) sed -n '2,12p' "$0" >&2; exit 2 ;;
esac
