#pragma once
// The thin seam under the system calls that move file data.
//
// Every call here retries on EINTR and otherwise behaves as the system call of its name: -1 with errno set on
// failure. Tests can replace the few calls whose failures can't be provoked on a real file system (an I/O
// error mid-copy, a failing flush) through SysCallTable; production code never touches the table.

#include <cstddef>
#include <sys/types.h>

namespace carrytune::sys {

struct SysCallTable {
    ssize_t (*read)(int fd, void* buffer, std::size_t size);
    ssize_t (*write)(int fd, const void* buffer, std::size_t size);
    ssize_t (*copyFileRange)(int in, int out, std::size_t size);
    int (*syncfs)(int fd);
    // openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode)
    int (*openAnonymous)(int dir, mode_t mode);
};

// The calls in force; starts as the real ones.
SysCallTable& table();
// The real system calls, for a test to restore or to delegate to.
const SysCallTable& realTable();

ssize_t read(int fd, void* buffer, std::size_t size);
ssize_t write(int fd, const void* buffer, std::size_t size);
// copy_file_range from the current offsets of both descriptors.
ssize_t copyFileRange(int in, int out, std::size_t size);
int syncfs(int fd);
// A new anonymous file in the folder dir, open for writing.
int openAnonymous(int dir, mode_t mode);

} // namespace carrytune::sys
