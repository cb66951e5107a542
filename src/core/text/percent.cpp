/*
 * Finds, decodes and writes percent-escapes byte by byte, with no regard to character encoding.
 * Finding and decoding share one test, so hasPercentEscape is true exactly when percentDecoded
 * would change the text. Decoding undoes percentEscaped only if keep refuses '%'.
 */
#include "text/percent.h"

namespace carrytune {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Needs i < text.size(); the length is tested before the two digits are read.
bool escapeAt(std::string_view text, std::size_t i) {
    return text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0;
}

} // namespace

bool hasPercentEscape(std::string_view text) {
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        if (escapeAt(text, i)) {
            return true;
        }
    }
    return false;
}

std::string percentDecoded(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (escapeAt(text, i)) {
            // "%E9" gives 14 * 16 + 9 = 233. The decoded byte isn't looked at again, so "%2541"
            // becomes "%41", not "A".
            decoded += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

std::string percentEscaped(std::string_view text, bool (*keep)(char)) {
    constexpr std::string_view hex = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        if (keep(c)) {
            escaped += c;
        } else {
            // Unsigned, so that a byte from 0x80 up shifts down to an index of 0 to 15 instead of
            // a negative one.
            const auto byte = static_cast<unsigned char>(c);
            escaped += '%';
            escaped += hex[byte >> 4];
            escaped += hex[byte & 0xF];
        }
    }
    return escaped;
}

} // namespace carrytune
