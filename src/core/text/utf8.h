#pragma once
// Writing a Unicode code point as UTF-8, reading one back, and telling UTF-8 text from other bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace carrytune {

// Writes the UTF-8 form of cp, a Unicode scalar value, at out (room for 4 bytes) and answers its length.
inline std::size_t encodeUtf8(std::uint32_t cp, char* out) {
    const auto byte = [](std::uint32_t b) { return static_cast<char>(b); };
    if (cp < 0x80) {
        out[0] = byte(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = byte(0xC0 | (cp >> 6));
        out[1] = byte(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = byte(0xE0 | (cp >> 12));
        out[1] = byte(0x80 | ((cp >> 6) & 0x3F));
        out[2] = byte(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = byte(0xF0 | (cp >> 18));
    out[1] = byte(0x80 | ((cp >> 12) & 0x3F));
    out[2] = byte(0x80 | ((cp >> 6) & 0x3F));
    out[3] = byte(0x80 | (cp & 0x3F));
    return 4;
}

// Appends the UTF-8 form of cp, a Unicode scalar value, to out.
inline void appendUtf8(std::string& out, std::uint32_t cp) {
    char bytes[4];
    out.append(bytes, encodeUtf8(cp, bytes));
}

// One character of a UTF-8 text: its code point and how many bytes it takes.
struct Utf8Char {
    std::uint32_t cp = 0;
    std::size_t length = 0;
};

// The character that starts at text[at] (at < text.size()) when it is well-formed UTF-8: no overlong form,
// no surrogate, nothing past U+10FFFF. A length of 0 means the byte at `at` starts no such character.
inline Utf8Char decodeUtf8(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(text[i]));
    };
    const std::uint32_t lead = byte(at);
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t length = 0;
    std::uint32_t cp = 0;
    std::uint32_t least = 0; // the smallest code point of that length: anything below is overlong
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07, least = 0x10000;
    } else {
        return {};
    }
    if (text.size() - at < length) {
        return {};
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80) {
            return {};
        }
        cp = cp << 6 | (byte(at + k) & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return {};
    }
    return {cp, length};
}

// True when text is UTF-8: every sequence well formed, none overlong, no surrogate, nothing past U+10FFFF.
// ASCII is UTF-8; "\xC3\xA9" is; "\xE9" and "\xC0\xAF" are not.
bool isUtf8(std::string_view text);

} // namespace carrytune
