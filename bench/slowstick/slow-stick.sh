#!/usr/bin/env bash
# A slow USB stick for benchmarks and tests: an image file on a FUSE folder whose writes are paced
# (throttlefs.py), attached to a loop device and mounted, so that writeback to it runs at a stick's speed.
#
#   bench/slowstick/slow-stick.sh up FOLDER [MB_PER_S=10] [SIZE=512M] [ext4|exfat]   prints the mount point
#   bench/slowstick/slow-stick.sh down FOLDER
#
# Everything lives under FOLDER (FOLDER/stick is the mount point). Needs root, python3-fusepy, losetup and
# mkfs.ext4 or mkfs.exfat with mount.exfat-fuse.
# Debian's own python3 runs throttlefs.py: python3-fusepy is installed for it, not for other Pythons on PATH.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
PATH=$PATH:/usr/sbin:/sbin
. "$here/../loopstick.sh"

up() {
    local folder=$1 rate=${2:-10} size=${3:-512M} type=${4:-ext4}
    if [[ -e $folder/paced/stick.img ]]; then
        echo "slow-stick: $folder is in use; run: $0 down $folder" >&2
        exit 1
    fi
    need_fusepy
    mkdir -p "$folder/backing" "$folder/paced" "$folder/stick"
    /usr/bin/python3 "$here/throttlefs.py" "$folder/backing" "$folder/paced" $((rate * 1000 * 1000)) \
        >"$folder/throttlefs.log" 2>&1 &
    echo $! >"$folder/throttlefs.pid"
    wait_for_fuse slow-stick "$folder/paced" "$folder/throttlefs.log" || exit 1
    # The image is made on the backing folder at full speed; only the stick's own writes are paced.
    truncate -s "$size" "$folder/backing/stick.img"
    case $type in
    exfat) mkfs.exfat "$folder/backing/stick.img" >/dev/null ;;
    ext4) mkfs.ext4 -q -F "$folder/backing/stick.img" ;;
    *) echo "slow-stick: unknown file system $type" >&2; exit 2 ;;
    esac
    mount_stick "$folder" "$folder/paced/stick.img" "$type"
}

down() {
    take_down "$1" "$1/paced" "$1/throttlefs.pid"
}

case ${1:-} in
up) shift; up "$@" ;;
down) shift; down "$@" ;;
*) sed -n '2,9p' "$0" >&2; exit 2 ;;
esac
