#include "text/textfile.h"

#include "fs/syscalls.h"
#include "fs/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>

namespace carrytune {
namespace {

FileRead fail(int error, std::string& bytes, std::string* reason) {
    bytes = std::string();
    if (reason != nullptr) {
        *reason = std::strerror(error);
    }
    return FileRead::Failed;
}

} // namespace

FileRead readWholeFileWithin(const std::string& path, std::string& bytes, std::uint64_t maxSize,
                             StopCheck& stop, std::string* reason) {
    // Each read asks for at most this much, so that a stop is seen between reads of a huge file.
    constexpr std::size_t readSize = std::size_t{4} << 20;
    bytes.clear();
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    UniqueFd fd(sys::openat(AT_FDCWD, path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) {
        return fail(errno, bytes, reason);
    }
    struct stat st {};
    if (sys::fstat(fd.get(), &st) != 0) {
        return fail(errno, bytes, reason);
    }
    if (S_ISDIR(st.st_mode)) {
        return fail(EISDIR, bytes, reason);
    }
    if (!S_ISREG(st.st_mode)) {
        if (reason != nullptr) {
            *reason = "Not a regular file";
        }
        return FileRead::Failed;
    }
    if (static_cast<std::uint64_t>(st.st_size) > maxSize) {
        return FileRead::TooLarge; // refused unread
    }
    // The size is a hint: the file may grow or shrink while it is read. One byte more shows the end, and
    // reading never goes more than one byte past maxSize. The room is reserved at once but filled a read at a
    // time, so that a stop is seen before a huge file's pages have all been touched.
    const std::uint64_t cap = maxSize == std::numeric_limits<std::uint64_t>::max() ? maxSize : maxSize + 1;
    bytes.reserve(
        static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size) + 1, cap)));
    std::size_t used = 0;
    for (;;) {
        if (used >= cap) {
            bytes = std::string();
            return FileRead::TooLarge;
        }
        if (used == bytes.capacity()) {
            bytes.reserve(
                static_cast<std::size_t>(std::min<std::uint64_t>(bytes.capacity() * 2 + 4096, cap)));
        }
        const std::size_t want = static_cast<std::size_t>(
            std::min<std::uint64_t>({bytes.capacity() - used, readSize, cap - used}));
        bytes.resize(used + want);
        const ssize_t got = sys::read(fd.get(), bytes.data() + used, want);
        if (got < 0) {
            return fail(errno, bytes, reason);
        }
        used += static_cast<std::size_t>(got);
        bytes.resize(used);
        if (got == 0) {
            return FileRead::Read;
        }
        if (stop(static_cast<std::size_t>(got))) {
            bytes = std::string();
            return FileRead::Stopped;
        }
    }
}

bool readWholeFile(const std::string& path, std::string& bytes, std::string* reason) {
    StopCheck never;
    return readWholeFileWithin(path, bytes, std::numeric_limits<std::uint64_t>::max(), never, reason) ==
           FileRead::Read;
}

std::vector<std::string_view> splitTextLines(std::string_view text) {
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        text = text.substr(0, nul);
    }
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    const std::size_t size = text.size();
    while (start < size) {
        std::size_t end = start;
        while (end < size && text[end] != '\r' && text[end] != '\n') {
            ++end;
        }
        lines.push_back(text.substr(start, end - start));
        if (end < size && text[end] == '\r' && end + 1 < size && text[end + 1] == '\n') {
            ++end;
        }
        start = end + 1;
    }
    return lines;
}

bool loadTextLines(const std::string& path, std::vector<std::string>& lines, std::string* reason) {
    lines.clear();
    std::string bytes;
    if (!readWholeFile(path, bytes, reason)) {
        return false;
    }
    for (const auto line : splitTextLines(bytes)) {
        lines.emplace_back(line);
    }
    return true;
}

} // namespace carrytune
