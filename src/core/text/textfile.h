#pragma once
// Reading a file whole, within a size limit, and the lines of a text.

#include "base/failure.h"
#include "base/stopcheck.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <utility>

namespace carrytune {

// The bytes of the regular file open as fd, whose fstat is st, unconverted. A file larger than maxSize bytes,
// by its size or by what reading finds (it may grow), fails with Failure::Kind::TooLarge without being read
// further. Reads are of at most a few MiB each and stop is told of each read's bytes, so a stop ends the
// reading early (Failure::Kind::Stopped). A folder fails with EISDIR; a FIFO, socket or device with "Not a
// regular file", unread; a read error with its errno.
Expected<std::string> readOpenFile(int fd, const struct stat& st, std::uint64_t maxSize, StopCheck& stop);

// The same for the file at path, opened so that a FIFO never blocks; symbolic links are followed. A path that
// can't be opened fails with the errno ("No such file or directory").
Expected<std::string> readFile(const std::string& path, std::uint64_t maxSize, StopCheck& stop);

// The line of text that starts at start (< text.size()), without its break, and where the next line starts:
// CR LF is one break, a lone CR or LF one each. ("a\r\nb", 0) -> {"a", 3}; ("a\n\nb", 2) -> {"", 3}.
inline std::pair<std::string_view, std::size_t> lineAt(std::string_view text, std::size_t start) {
    std::size_t end = start;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') {
        ++end;
    }
    const std::size_t next =
        end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
    return {text.substr(start, end - start), next};
}

} // namespace carrytune
