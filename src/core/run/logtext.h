#pragma once
// How text from outside (entries, paths) is shown in the log: one line stays one line.
//
// A playlist could otherwise forge log lines, a fake summary included, or send a terminal its own commands.
// Each control byte (0x00 to 0x1F, 0x7F) is shown as "\x" and two capital hex digits, and so are the bytes of
// the three line breaks Unicode adds, written in UTF-8: U+0085 (next line), U+2028 (line separator) and
// U+2029 (paragraph separator), which a window's text area would start a new line for. Every other byte stays
// as it is, "\" included, so Windows paths read as written. A line break between "a" and "b" is shown as
// a\x0Ab, four characters in its place; C:\Music stays C:\Music.

#include <string>
#include <string_view>

namespace carrytune {

std::string escapeControls(std::string_view text);

} // namespace carrytune
