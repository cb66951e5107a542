#pragma once
// How text from outside (entries, paths) is shown in the log: one line stays one line, and what it shows is
// what it says.
//
// A playlist could otherwise forge log lines, a fake summary included, send a terminal its own commands, or
// make a window show a name reversed ("\u202E3pm.exe_tnedicni" as "incident_exe.mp3"). So:
//   - each C0 control byte (0x00 to 0x1F, 0x7F) is shown as "\x" and two capital hex digits;
//   - each byte that is not part of well-formed UTF-8 (a stray byte, a sequence cut short, overlong, a
//     surrogate, past U+10FFFF; a legacy code page's letters) is shown the same way, "\xE9";
//   - each character that a terminal or a text area acts on rather than shows: the C1 controls (U+0080 to
//     U+009F, CSI and OSC among them), the line breaks Unicode adds (U+2028, U+2029; U+0085 is a C1
//     control), and the bidirectional marks, embeddings, overrides and isolates (U+061C, U+200E, U+200F,
//     U+202A to U+202E, U+2066 to U+2069) is shown as "\u{" and its code point in four or more capital hex
//     digits and "}", "\u{202E}".
// Every other byte stays as it is, "\" included, so Windows paths read as written, and so do joiners and
// other characters scripts and emoji need. A line break between "a" and "b" is shown as a\x0Ab; C:\Music
// stays C:\Music.

#include <string>
#include <string_view>

namespace carrytune {

std::string escapeControls(std::string_view text);

} // namespace carrytune
