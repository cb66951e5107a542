#include "fs/readback.h"

#include "fs/syscalls.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace carrytune {

DeviceReadBack::DeviceReadBack() = default;
DeviceReadBack::~DeviceReadBack() = default;

Expected<ContentDigest> DeviceReadBack::fromDevice(int fd, const StopRequest* stop) {
    // DONTNEED drops only clean pages: what is still dirty or being written would stay and be read from
    // memory. fdatasync makes every page of the file clean first.
    if (sys::fdatasync(fd) != 0) {
        return fail(Failure::system(errno));
    }
    if (const int error = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED); error != 0) {
        return fail(Failure::system(error));
    }
    auto digest = asRead(fd, stop);
    // The pages just read are of no more use, and a large file's would push others out of the cache.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    return digest;
}

Expected<ContentDigest> DeviceReadBack::asRead(int fd, const StopRequest* stop) {
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        return fail(Failure::system(errno));
    }
    if (!m_buffer) {
        m_buffer = std::make_unique<char[]>(bufferSize);
    }
    ContentHasher hasher;
    StopCheck stopCheck(stop, bufferSize);
    for (;;) {
        const ssize_t got = sys::read(fd, m_buffer.get(), bufferSize);
        if (got < 0) {
            return fail(Failure::system(errno));
        }
        if (got == 0) {
            return hasher.digest();
        }
        hasher.update(m_buffer.get(), static_cast<std::size_t>(got));
        if (stopCheck(static_cast<std::size_t>(got))) {
            return fail(Failure::stopped());
        }
    }
}

} // namespace carrytune
