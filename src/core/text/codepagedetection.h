#pragma once
// Which legacy code page a text that is not UTF-8 is written in: uchardet's guess from the lines that hold
// non-ASCII bytes, checked against how those lines read in the code pages Windows and DOS wrote most. Short
// texts (a one-line M3U) are where uchardet guesses wrong, so there the code page in which the text reads
// best as words wins. See docs/codepages.md for the rules and why.
//
// detectCodePage(CP1251 "Кино - Группа крови.mp3\n") -> "WINDOWS-1251";
// detectCodePage(CP1252 "æøå.mp3\n") -> "WINDOWS-1252" (uchardet alone says WINDOWS-1255).

#include <string>
#include <string_view>

namespace carrytune {

// The code page text is in, as iconv names it ("WINDOWS-1251", "IBM866", "KOI8-R", "CP932"); empty when the
// text holds no byte over 0x7F or reads as text in no code page. Looks at the first 16 KiB of lines that hold
// such bytes (uchardet's time grows faster than its input: 10 MB took seconds).
std::string detectCodePage(std::string_view text);

// The code page of a playlist's text that had no byte order mark, as iconv names it: none (empty) when the
// text is UTF-8; else the one its XML declaration names, when iconv knows it as a code page that keeps ASCII
// (ISO-8859-1 and US-ASCII read as their superset WINDOWS-1252); else the one detectCodePage finds.
// "<?xml version=\"1.0\" encoding=\"windows-1251\"?>..." (not UTF-8) -> "WINDOWS-1251".
std::string textCodePage(std::string_view text);

} // namespace carrytune
