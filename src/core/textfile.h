#pragma once
// Reading a text file whole, and splitting text into lines.

#include <string>
#include <string_view>
#include <vector>

namespace carrytune {

// Reads the whole of a regular file into bytes, unconverted. Only a regular file is read (symbolic links
// followed): a FIFO, socket, device or directory answers false without blocking. On failure answers false,
// leaves bytes empty and sets *reason, when given, to the system's error text ("No such file or directory").
bool readWholeFile(const std::string& path, std::string& bytes, std::string* reason = nullptr);

// Splits text into lines. CR followed by LF is one break, every other CR or LF a break of its own; a final
// line without a break still counts, and a break at the very end adds no empty line; a NUL byte ends the
// text. "a\r\nb\rc\n" -> {"a", "b", "c"}; "a\n\n" -> {"a", ""}; "" -> {}. The views point into text.
std::vector<std::string_view> splitTextLines(std::string_view text);

// Reads a regular file as lines by the rules of splitTextLines, each line a copy of its bytes. Failure as for
// readWholeFile, with lines left empty.
bool loadTextLines(const std::string& path, std::vector<std::string>& lines, std::string* reason = nullptr);

} // namespace carrytune
