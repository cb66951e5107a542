#pragma once
// Whether a file lies on one of the system's pseudo file systems (procfs, sysfs, debugfs, cgroup, ...): files
// the kernel makes up as they are read, which store nothing. Their sizes say nothing of what reading gives
// (/proc/self/pagemap says 0 and streams without end), and some hold secrets (/proc/self/environ). Device
// nodes in devtmpfs are no regular files to begin with. tmpfs and ramfs are storage, in memory.

#include <sys/statfs.h>

namespace carrytune {

// True when a file system of this statfs type stores no files.
bool isPseudoFileSystem(decltype(statfs::f_type) type);

// True when the file open as fd lies on such a file system; false when fstatfs fails (nothing is known).
bool onPseudoFileSystem(int fd);

} // namespace carrytune
