#pragma once
// The thin seam under the system calls of the file-system layer.
//
// Every call here retries on EINTR (a signal handler without SA_RESTART, or a FUSE request cut short by a
// signal, makes a call fail with it) and otherwise behaves as the system call of its name: -1 with errno set
// on failure. Tests can replace the calls in SysCallTable whose failures can't be provoked on a real file
// system here (an I/O error mid-copy, a failing flush, a failing removal), or that a test must watch or hold
// (the waits for a device), or whose answer a test must change (a FAT file system where vfat can't be
// mounted); production code never touches the table. The other calls are only retried.

#include <cerrno>
#include <cstddef>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>
#include <time.h>

namespace carrytune::sys {

struct SysCallTable {
    ssize_t (*read)(int fd, void* buffer, std::size_t size);
    ssize_t (*write)(int fd, const void* buffer, std::size_t size);
    ssize_t (*copyFileRange)(int in, int out, std::size_t size);
    int (*syncfs)(int fd);
    int (*syncFileRange)(int fd, off_t offset, off_t length, unsigned flags);
    int (*fdatasync)(int fd);
    // openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode)
    int (*openAnonymous)(int dir, mode_t mode);
    int (*unlinkat)(int dir, const char* name, int flags);
    int (*fchmod)(int fd, mode_t mode);
    int (*futimens)(int fd, const struct timespec times[2]);
    // The file system's type and room: a test makes a destination look like FAT, which not every machine
    // can mount.
    int (*fstatfs)(int fd, struct statfs* st);
};

// The calls in force; starts as the real ones.
SysCallTable& table();
// The real system calls, for a test to restore or to delegate to.
const SysCallTable& realTable();

// Calls call() again for as long as it fails with EINTR; answers its last result.
template <typename Call> auto retryOnEintr(Call call) {
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR) {
            return result;
        }
    }
}

// Through the table:
ssize_t read(int fd, void* buffer, std::size_t size);
ssize_t write(int fd, const void* buffer, std::size_t size);
// copy_file_range from the current offsets of both descriptors.
ssize_t copyFileRange(int in, int out, std::size_t size);
int syncfs(int fd);
// sync_file_range(fd, offset, length, flags).
int syncFileRange(int fd, off_t offset, off_t length, unsigned flags);
int fdatasync(int fd);
// A new anonymous file in the folder dir, open for writing.
int openAnonymous(int dir, mode_t mode);
int unlinkat(int dir, const char* name, int flags);
int fchmod(int fd, mode_t mode);
int futimens(int fd, const struct timespec times[2]);
int fstatfs(int fd, struct statfs* st);

// Only retried:
int openat(int dir, const char* path, int flags, mode_t mode = 0);
int fstat(int fd, struct stat* st);
int fstatat(int dir, const char* path, struct stat* st, int flags);
int renameat(int fromDir, const char* from, int toDir, const char* to);
int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags);
int linkat(int fromDir, const char* from, int toDir, const char* to, int flags);
int flock(int fd, int operation);
// ioctl(out, FICLONE, in): out shares in's data.
int clone(int out, int in);

} // namespace carrytune::sys
