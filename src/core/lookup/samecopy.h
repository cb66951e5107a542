#pragma once
// Whether a file in the destination is a copy of a source file: what a rerun needs to tell its own earlier
// copies from other files that took the same names. The run's copies keep the source's size and modification
// time, so a copy has both; the destination's file system may keep the time coarser than the source's
// (FAT: 2 s, exFAT: 10 ms or 1 s, NTFS: 100 ns), so the times are compared within that step. Nothing here
// fails or touches the disk.
//
// The step: on file systems known to keep nanoseconds (tmpfs, btrfs, xfs) none, the times must be equal;
// elsewhere (ext4 keeps seconds only in small inodes, and a FUSE file system says nothing of its own) the
// coarsest of 2 s, 1 s, 10 ms, 1 µs and 100 ns that the copy's time is a whole multiple of, which is what a
// file system of that step leaves. A copy at 12:00:00.000 of a source at 12:00:01.300 is the same on
// those, a copy at 12:00:00.500 of a source at 12:00:00.501 is not.

#include <sys/stat.h>

namespace carrytune {

// True when copy (the destination file's stat) has source's size and, within the step of the file system
// whose f_type is fsType (0 when unknown), its modification time.
bool sameCopy(const struct stat& copy, const struct stat& source, long fsType);

} // namespace carrytune
