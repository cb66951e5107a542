/*
 * Reads a regular file into memory and splits text into lines. loadTextLines joins the two steps:
 * readWholeFile fills a local string, splitTextLines answers views into it, and these are copied
 * out before the string goes. A failure comes back as false with the output empty and, when asked
 * for, a reason in words.
 */
#include "textfile.h"

#include "syscalls.h"
#include "unique_fd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace carrytune {
namespace {

// Answers false so that a caller can return it directly; error comes by value, so errno is taken
// before anything here can change it.
bool fail(int error, std::string& bytes, std::string* reason) {
    bytes.clear();
    if (reason != nullptr) {
        *reason = std::strerror(error);
    }
    return false;
}

} // namespace

bool readWholeFile(const std::string& path, std::string& bytes, std::string* reason) {
    bytes.clear();
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) {
        return fail(errno, bytes, reason);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        return fail(errno, bytes, reason);
    }
    if (S_ISDIR(st.st_mode)) {
        return fail(EISDIR, bytes, reason);
    }
    if (!S_ISREG(st.st_mode)) {
        if (reason != nullptr) {
            *reason = "Not a regular file";
        }
        // bytes is still empty from the clear at the start.
        return false;
    }
    // The size is a hint: the file may grow or shrink while it is read.
    bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t used = 0;
    for (;;) {
        // A read into no room would answer 0 and look like the end of the file. A 10-byte file
        // gets a buffer of 11: after 10 bytes are read, the spare one lets the next read find the
        // end without growing.
        if (used == bytes.size()) {
            bytes.resize(bytes.size() * 2 + 4096);
        }
        const ssize_t got = sys::read(fd.get(), bytes.data() + used, bytes.size() - used);
        if (got < 0) {
            return fail(errno, bytes, reason);
        }
        if (got == 0) {
            break;
        }
        used += static_cast<std::size_t>(got);
    }
    bytes.resize(used);
    return true;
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
        // CR LF counts as one break: "a\r\n\nb" gives "a", "", "b". A break at the very end adds
        // no empty line.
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
