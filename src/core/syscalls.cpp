/*
 * Each wrapper calls through the changeable table, inside one retry loop, so a replaced entry gets
 * the same EINTR handling as the real call.
 */
#include "syscalls.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace carrytune::sys {
namespace {

template <typename Call> auto retryOnEintr(Call call) {
    for (;;) {
        const auto result = call();
        // errno means something only after a negative result. A transfer interrupted after some
        // bytes returns their count, so a retry repeats no data.
        if (result >= 0 || errno != EINTR) {
            return result;
        }
    }
}

const SysCallTable realCalls{
    [](int fd, void* buffer, std::size_t size) { return ::read(fd, buffer, size); },
    [](int fd, const void* buffer, std::size_t size) { return ::write(fd, buffer, size); },
    [](int in, int out, std::size_t size) { return ::copy_file_range(in, nullptr, out, nullptr, size, 0); },
    [](int fd) { return ::syncfs(fd); },
    [](int dir, mode_t mode) { return ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode); },
};

// A copy, so changes through table() leave realCalls intact. Change it only while no other thread
// makes calls.
SysCallTable calls = realCalls;

} // namespace

SysCallTable& table() {
    return calls;
}
const SysCallTable& realTable() {
    return realCalls;
}

ssize_t read(int fd, void* buffer, std::size_t size) {
    return retryOnEintr([&] { return calls.read(fd, buffer, size); });
}

// Can write fewer bytes than asked; the caller has to go on from there.
ssize_t write(int fd, const void* buffer, std::size_t size) {
    return retryOnEintr([&] { return calls.write(fd, buffer, size); });
}

ssize_t copyFileRange(int in, int out, std::size_t size) {
    return retryOnEintr([&] { return calls.copyFileRange(in, out, size); });
}

int openAnonymous(int dir, mode_t mode) {
    return retryOnEintr([&] { return calls.openAnonymous(dir, mode); });
}

int syncfs(int fd) {
    return retryOnEintr([&] { return calls.syncfs(fd); });
}

} // namespace carrytune::sys
