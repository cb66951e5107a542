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

up() {
    local folder=$1 rate=${2:-10} size=${3:-512M} type=${4:-ext4}
    if [[ -e $folder/paced/stick.img ]]; then
        echo "slow-stick: $folder is in use; run: $0 down $folder" >&2
        exit 1
    fi
    /usr/bin/python3 -c "import fusepy" 2>/dev/null ||
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends python3-fusepy >&2
    mkdir -p "$folder/backing" "$folder/paced" "$folder/stick"
    /usr/bin/python3 "$here/throttlefs.py" "$folder/backing" "$folder/paced" $((rate * 1000 * 1000)) \
        >"$folder/throttlefs.log" 2>&1 &
    echo $! >"$folder/throttlefs.pid"
    for _ in $(seq 100); do
        mountpoint -q "$folder/paced" && break
        sleep 0.1
    done
    if ! mountpoint -q "$folder/paced"; then
        echo "slow-stick: the paced folder did not come up: $(tail -n 3 "$folder/throttlefs.log")" >&2
        exit 1
    fi
    # The image is made on the backing folder at full speed; only the stick's own writes are paced.
    truncate -s "$size" "$folder/backing/stick.img"
    case $type in
    exfat) mkfs.exfat "$folder/backing/stick.img" >/dev/null ;;
    ext4) mkfs.ext4 -q -F "$folder/backing/stick.img" ;;
    *) echo "slow-stick: unknown file system $type" >&2; exit 2 ;;
    esac
    local loop
    loop=$(losetup --find --show "$folder/paced/stick.img")
    echo "$loop" >"$folder/loop"
    if [[ $type == exfat ]]; then
        mount.exfat-fuse "$loop" "$folder/stick"
    else
        mount "$loop" "$folder/stick"
    fi
    echo "$folder/stick"
}

down() {
    local folder=$1
    umount "$folder/stick" 2>/dev/null || true
    if [[ -f $folder/loop ]]; then
        losetup -d "$(cat "$folder/loop")" 2>/dev/null || true
    fi
    umount "$folder/paced" 2>/dev/null || true
    if [[ -f $folder/throttlefs.pid ]]; then
        kill "$(cat "$folder/throttlefs.pid")" 2>/dev/null || true
    fi
    rm -f "$folder/loop" "$folder/throttlefs.pid" "$folder/backing/stick.img"
}

case ${1:-} in
up) shift; up "$@" ;;
down) shift; down "$@" ;;
*) sed -n '2,9p' "$0" >&2; exit 2 ;;
esac
