#include "text/textfile.h"

#include "fs/syscalls.h"
#include "fs/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>

namespace carrytune {
namespace {

// Each read asks for at most this much, so that a stop is seen between reads of a huge file.
constexpr std::size_t readSize = std::size_t{4} << 20;

Failure tooLarge() {
    return Failure::of(Failure::Kind::TooLarge, "File too large", EFBIG);
}

} // namespace

Expected<std::string> readOpenFile(int fd, const struct stat& st, std::uint64_t maxSize, StopCheck& stop) {
    if (S_ISDIR(st.st_mode)) {
        return fail(Failure::system(EISDIR));
    }
    if (!S_ISREG(st.st_mode)) {
        return fail(Failure::of(Failure::Kind::Other, "Not a regular file", EINVAL));
    }
    if (static_cast<std::uint64_t>(st.st_size) > maxSize) {
        return fail(tooLarge()); // refused unread
    }
    // The size is a hint: the file may grow or shrink while it is read. One byte more shows the end, and
    // reading never goes more than one byte past maxSize. The room is reserved at once but filled a read at a
    // time, so that a stop is seen before a huge file's pages have all been touched.
    const std::uint64_t cap = maxSize == std::numeric_limits<std::uint64_t>::max() ? maxSize : maxSize + 1;
    std::string bytes;
    bytes.reserve(
        static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size) + 1, cap)));
    std::size_t used = 0;
    for (;;) {
        if (used >= cap) {
            return fail(tooLarge());
        }
        if (used == bytes.capacity()) {
            bytes.reserve(
                static_cast<std::size_t>(std::min<std::uint64_t>(bytes.capacity() * 2 + 4096, cap)));
        }
        const std::size_t want = static_cast<std::size_t>(
            std::min<std::uint64_t>({bytes.capacity() - used, readSize, cap - used}));
        bytes.resize(used + want);
        const ssize_t got = sys::read(fd, bytes.data() + used, want);
        if (got < 0) {
            return fail(Failure::system(errno));
        }
        used += static_cast<std::size_t>(got);
        bytes.resize(used);
        if (got == 0) {
            return bytes;
        }
        if (stop(static_cast<std::size_t>(got))) {
            return fail(Failure::stopped());
        }
    }
}

Expected<std::string> readFile(const std::string& path, std::uint64_t maxSize, StopCheck& stop) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const UniqueFd fd(sys::openat(AT_FDCWD, path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat st {};
    if (!fd || sys::fstat(fd.get(), &st) != 0) {
        return fail(Failure::system(errno));
    }
    return readOpenFile(fd.get(), st, maxSize, stop);
}

} // namespace carrytune
