#pragma once
// Reading a text file whole, and splitting text into lines.

#include "base/stopcheck.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace carrytune {

// Reads the whole of a regular file into bytes, unconverted. Only a regular file is read (symbolic links
// followed): a FIFO, socket, device or directory answers false without blocking. On failure answers false,
// leaves bytes empty and sets *reason, when given, to the system's error text ("No such file or directory").
bool readWholeFile(const std::string& path, std::string& bytes, std::string* reason = nullptr);

enum class FileRead { Read, Failed, TooLarge, Stopped };

// Reads the whole of a regular file like readWholeFile, within bounds: a file larger than maxSize bytes, by
// its size or by what reading finds (it may grow), answers TooLarge without being read further; reads are of
// at most a few MiB each, and stop is told of each read's bytes, so a stop ends the reading early with
// Stopped. On any answer but Read, bytes is empty; on Failed, *reason, when given, is the system's error
// text.
FileRead readWholeFileWithin(const std::string& path, std::string& bytes, std::uint64_t maxSize,
                             StopCheck& stop, std::string* reason = nullptr);

// Splits text into lines. CR followed by LF is one break, every other CR or LF a break of its own; a final
// line without a break still counts, and a break at the very end adds no empty line; a NUL byte ends the
// text. "a\r\nb\rc\n" -> {"a", "b", "c"}; "a\n\n" -> {"a", ""}; "" -> {}. The views point into text.
std::vector<std::string_view> splitTextLines(std::string_view text);

// The line of text that starts at start (< text.size()), without its break, and where the next line starts:
// CR LF is one break, a lone CR or LF one each; no NUL rule. ("a\r\nb", 0) -> {"a", 3}.
inline std::pair<std::string_view, std::size_t> lineAt(std::string_view text, std::size_t start) {
    std::size_t end = start;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') {
        ++end;
    }
    const std::size_t next =
        end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
    return {text.substr(start, end - start), next};
}

// Reads a regular file as lines by the rules of splitTextLines, each line a copy of its bytes. Failure as for
// readWholeFile, with lines left empty.
bool loadTextLines(const std::string& path, std::vector<std::string>& lines, std::string* reason = nullptr);

} // namespace carrytune
