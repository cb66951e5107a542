/*
 * Escapes text in a single pass shared by the strict and the lossy entry point: each character is
 * decoded, checked against what XML allows, then appended as a reference or as its original bytes.
 */
#include "text/xmlescape.h"

#include "text/utf8.h"

namespace carrytune {
namespace {

constexpr std::uint32_t replacement = 0xFFFD;

bool isXmlChar(std::uint32_t cp) {
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp != 0xFFFE && cp != 0xFFFF);
}

// Appends one character that XML carries, escaped as needed.
void appendChar(std::string& out, std::string_view bytes, std::uint32_t cp) {
    switch (cp) {
    case '&':
        out += "&amp;";
        break;
    case '<':
        out += "&lt;";
        break;
    case '>':
        out += "&gt;";
        break;
    case '"':
        out += "&quot;";
        break;
    case '\t':
        out += "&#9;";
        break;
    case '\n':
        out += "&#10;";
        break;
    case '\r':
        out += "&#13;";
        break;
    default:
        out += bytes;
    }
}

// Appends text escaped; a character XML can't carry is replaced (lossy) or ends the work with false.
bool appendEscaped(std::string& out, std::string_view text, bool lossy) {
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Char c = decodeUtf8(text, at);
        if (c.length == 0 || !isXmlChar(c.cp)) {
            if (!lossy) {
                return false;
            }
            appendUtf8(out, replacement);
            // A length of 0 means nothing decoded here; stepping one byte keeps the loop from
            // standing still, so each such byte gets its own U+FFFD.
            at += c.length == 0 ? 1 : c.length;
            continue;
        }
        appendChar(out, text.substr(at, c.length), c.cp);
        at += c.length;
    }
    return true;
}

} // namespace

bool appendXmlEscaped(std::string& out, std::string_view text) {
    const std::size_t before = out.size();
    if (!appendEscaped(out, text, false)) {
        // Characters before the bad one are already appended: for "ab\x01", out has grown by two
        // bytes, which this cuts off.
        out.resize(before);
        return false;
    }
    return true;
}

void appendXmlEscapedLossy(std::string& out, std::string_view text) {
    // The result can be ignored, since false is returned only when lossy is false.
    appendEscaped(out, text, true);
}

} // namespace carrytune
