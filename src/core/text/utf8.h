#pragma once
// Writing a Unicode code point as UTF-8, and telling UTF-8 text from other bytes.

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

// True when text is UTF-8: every sequence well formed, none overlong, no surrogate, nothing past U+10FFFF.
// ASCII is UTF-8; "\xC3\xA9" is; "\xE9" and "\xC0\xAF" are not.
bool isUtf8(std::string_view text);

} // namespace carrytune
