# What the stand-in sticks' scripts share (bench/slowstick/slow-stick.sh, bench/fakestick/fake-stick.sh),
# sourced by both: a FUSE folder (serving the image file) waited for, the image attached to a loop device and
# mounted, and all of it taken down again. Everything lives under one FOLDER; FOLDER/stick is the mount point.

# Installs python3-fusepy for Debian's own python3 if it lacks it.
need_fusepy() {
    /usr/bin/python3 -c "import fusepy" 2>/dev/null ||
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends python3-fusepy >&2
}

# wait_for_fuse WHO DIR LOG: waits up to 10 s for the FUSE folder DIR; fails, saying so with LOG's end.
wait_for_fuse() {
    local who=$1 dir=$2 log=$3
    for _ in $(seq 100); do
        mountpoint -q "$dir" && return 0
        sleep 0.1
    done
    echo "$who: the FUSE folder did not come up: $(tail -n 3 "$log")" >&2
    return 1
}

# mount_stick FOLDER IMAGE TYPE [LOSETUP_OPTION...]: attaches IMAGE to a loop device (kept in FOLDER/loop)
# and mounts its TYPE file system at FOLDER/stick, which it prints.
mount_stick() {
    local folder=$1 image=$2 type=$3 loop
    shift 3
    loop=$(losetup "$@" --find --show "$image")
    echo "$loop" >"$folder/loop"
    if [[ $type == exfat ]]; then
        mount.exfat-fuse "$loop" "$folder/stick"
    else
        mount "$loop" "$folder/stick"
    fi
    echo "$folder/stick"
}

# take_down FOLDER FUSE_DIR PID_FILE: unmounts the stick, detaches its loop device, unmounts the FUSE folder
# and ends its process. Each step goes on whatever the one before did.
take_down() {
    local folder=$1 fuse_dir=$2 pid_file=$3
    umount "$folder/stick" 2>/dev/null || true
    if [[ -f $folder/loop ]]; then
        losetup -d "$(cat "$folder/loop")" 2>/dev/null || true
    fi
    # The loop device lets go of the image asynchronously: the FUSE folder is busy until it has.
    for _ in $(seq 50); do
        umount "$fuse_dir" 2>/dev/null && break
        mountpoint -q "$fuse_dir" || break
        sleep 0.1
    done
    if [[ -f $pid_file ]]; then
        kill "$(cat "$pid_file")" 2>/dev/null || true
    fi
    rm -f "$folder/loop" "$pid_file" "$folder/backing/stick.img"
}
