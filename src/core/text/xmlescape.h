#pragma once
// Writing text into XML: as character data, or as an attribute value in double quotes.
//
// "&", "<", ">" and '"' are written as references; tab, line feed and carriage return as numeric ones, so
// that a parser gives them back as they were (it would read them as blanks in an attribute, or a CR LF as
// LF). XML can't carry everything: bytes that are not UTF-8, control characters other than those three, and
// U+FFFE and U+FFFF have no form in it, not even as references.
// "R&B <live>" -> "R&amp;B &lt;live&gt;"; "a\tb" -> "a&#9;b".

#include <string>
#include <string_view>

namespace carrytune {

// Appends text to out, escaped; false, with out as it was, when text holds something XML can't carry.
bool appendXmlEscaped(std::string& out, std::string_view text);

// Appends text to out, escaped, with each thing XML can't carry replaced by U+FFFD: for texts such as titles,
// where a text close to the original is better than none.
void appendXmlEscapedLossy(std::string& out, std::string_view text);

} // namespace carrytune
