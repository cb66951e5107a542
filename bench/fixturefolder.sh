# Sourced by the benchmark scripts: where their fixtures go.

# True when the folder $1 is on a file system in memory (tmpfs, ramfs).
in_memory() { case $(stat -f -c %T "$1" 2>/dev/null) in tmpfs | ramfs) return 0 ;; *) return 1 ;; esac; }

# Prints $BENCH_DIR when set, else the first of $TMPDIR, /tmp, /var/tmp and the build folder $1 that is a
# writable folder on disk: fixtures in memory would time memory, not the disk.
fixture_folder() {
    if [[ -n ${BENCH_DIR:-} ]]; then
        printf '%s\n' "$BENCH_DIR"
        return
    fi
    local candidate
    for candidate in "${TMPDIR:-/tmp}" /tmp /var/tmp "$1"; do
        if [[ -d $candidate && -w $candidate ]] && ! in_memory "$candidate"; then
            printf '%s\n' "$candidate"
            return
        fi
    done
}
