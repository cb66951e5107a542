/*
 * Puts each system call behind a loop that repeats it while it fails with EINTR. Some wrappers go
 * through the table calls, which starts as a copy of realCalls and can be changed through table();
 * the others call the system directly. The table is one global without a lock, so change it only
 * while no other thread is in these wrappers.
 */
#include "fs/syscalls.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace carrytune::sys {
namespace {

// Filled by position: the order must be that of SysCallTable's fields. Swapping two entries of one
// signature, such as syncfs and fdatasync, would still compile and run the wrong call.
const SysCallTable realCalls{
    [](int fd, void* buffer, std::size_t size) { return ::read(fd, buffer, size); },
    [](int fd, const void* buffer, std::size_t size) { return ::write(fd, buffer, size); },
    [](int in, int out, std::size_t size) { return ::copy_file_range(in, nullptr, out, nullptr, size, 0); },
    [](int fd) { return ::syncfs(fd); },
    [](int fd, off_t offset, off_t length, unsigned flags) {
        return ::sync_file_range(fd, offset, length, flags);
    },
    [](int fd) { return ::fdatasync(fd); },
    [](int dir, mode_t mode) { return ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode); },
    [](int dir, const char* name, int flags) { return ::unlinkat(dir, name, flags); },
    [](int fd, mode_t mode) { return ::fchmod(fd, mode); },
    [](int fd, const struct timespec times[2]) { return ::futimens(fd, times); },
    [](int fd, struct statfs* st) { return ::fstatfs(fd, st); },
};

// A copy, so that replacing an entry here leaves realCalls intact to restore from.
SysCallTable calls = realCalls;

} // namespace

SysCallTable& table() {
    return calls;
}
const SysCallTable& realTable() {
    return realCalls;
}

// The entry is looked up at each attempt, so a replacement is retried too: if it answers -1 with
// EINTR and then 100, the caller sees only 100. A short count is returned as it is.
ssize_t read(int fd, void* buffer, std::size_t size) {
    return retryOnEintr([&] { return calls.read(fd, buffer, size); });
}

ssize_t write(int fd, const void* buffer, std::size_t size) {
    return retryOnEintr([&] { return calls.write(fd, buffer, size); });
}

// May copy less than size. Both offsets move on by the count returned, so the next call continues
// from there.
ssize_t copyFileRange(int in, int out, std::size_t size) {
    return retryOnEintr([&] { return calls.copyFileRange(in, out, size); });
}

int syncfs(int fd) {
    return retryOnEintr([&] { return calls.syncfs(fd); });
}

int syncFileRange(int fd, off_t offset, off_t length, unsigned flags) {
    return retryOnEintr([&] { return calls.syncFileRange(fd, offset, length, flags); });
}

int fdatasync(int fd) {
    return retryOnEintr([&] { return calls.fdatasync(fd); });
}

// Without O_EXCL the file can still be given a name by linkat; otherwise it vanishes with its last
// descriptor.
int openAnonymous(int dir, mode_t mode) {
    return retryOnEintr([&] { return calls.openAnonymous(dir, mode); });
}

int unlinkat(int dir, const char* name, int flags) {
    return retryOnEintr([&] { return calls.unlinkat(dir, name, flags); });
}

int fchmod(int fd, mode_t mode) {
    return retryOnEintr([&] { return calls.fchmod(fd, mode); });
}

int futimens(int fd, const struct timespec times[2]) {
    return retryOnEintr([&] { return calls.futimens(fd, times); });
}

// mode counts only when flags hold O_CREAT or O_TMPFILE.
int openat(int dir, const char* path, int flags, mode_t mode) {
    return retryOnEintr([&] { return ::openat(dir, path, flags, mode); });
}

int fstat(int fd, struct stat* st) {
    return retryOnEintr([&] { return ::fstat(fd, st); });
}

int fstatat(int dir, const char* path, struct stat* st, int flags) {
    return retryOnEintr([&] { return ::fstatat(dir, path, st, flags); });
}

int fstatfs(int fd, struct statfs* st) {
    return retryOnEintr([&] { return calls.fstatfs(fd, st); });
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    return retryOnEintr([&] { return ::renameat(fromDir, from, toDir, to); });
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    return retryOnEintr([&] { return ::renameat2(fromDir, from, toDir, to, flags); });
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    return retryOnEintr([&] { return ::linkat(fromDir, from, toDir, to, flags); });
}

// An interrupted wait for the lock starts again. With LOCK_NB a lock held elsewhere fails with
// EWOULDBLOCK, which is not retried.
int flock(int fd, int operation) {
    return retryOnEintr([&] { return ::flock(fd, operation); });
}

int clone(int out, int in) {
    return retryOnEintr([&] { return ::ioctl(out, FICLONE, in); });
}

} // namespace carrytune::sys
