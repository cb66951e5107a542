#include "run/logtext.h"

#include <cstdint>

namespace carrytune {
namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

bool isC0Control(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

// Characters shown escaped although they are well-formed: C1 controls, line and paragraph separators, and
// the bidirectional formatting characters.
bool actsRatherThanShows(std::uint32_t cp) {
    return (cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 || cp == 0x061C || cp == 0x200E ||
           cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

// The length of the well-formed UTF-8 sequence of more than one byte at text[i], with its code point in cp;
// 0 when the bytes there are no such sequence (the ranges of the Unicode standard's table 3-7).
std::size_t sequenceAt(std::string_view text, std::size_t i, std::uint32_t& cp) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char lead = at(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() - i < length || at(1) < low || at(1) > high) {
        return 0;
    }
    cp = lead & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
        if (k > 1 && (at(k) < 0x80 || at(k) > 0xBF)) {
            return 0;
        }
        cp = cp << 6 | (at(k) & 0x3F);
    }
    return length;
}

void appendByte(std::string& out, unsigned char byte) {
    out += "\\x";
    out += hexDigits[byte >> 4];
    out += hexDigits[byte & 0xF];
}

void appendCodePoint(std::string& out, std::uint32_t cp) {
    out += "\\u{";
    int shift = cp > 0xFFFF ? 20 : 12;
    for (; shift >= 0; shift -= 4) {
        out += hexDigits[(cp >> shift) & 0xF];
    }
    out += '}';
}

} // namespace

std::string escapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (isC0Control(byte)) {
                appendByte(out, byte);
            } else {
                out += text[i];
            }
            ++i;
            continue;
        }
        std::uint32_t cp = 0;
        const std::size_t length = sequenceAt(text, i, cp);
        if (length == 0) {
            appendByte(out, byte); // not UTF-8: this byte alone, then the next is looked at afresh
            ++i;
        } else {
            if (actsRatherThanShows(cp)) {
                appendCodePoint(out, cp);
            } else {
                out.append(text.substr(i, length));
            }
            i += length;
        }
    }
    return out;
}

} // namespace carrytune
