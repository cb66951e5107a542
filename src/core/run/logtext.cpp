/*
 * Makes one pass over the text: ordinary bytes are copied, while control bytes and each byte of a
 * Unicode line break go through the same hex escaper.
 */
#include "run/logtext.h"

namespace carrytune {
namespace {

bool isControl(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

// The length of a UTF-8 line break starting at text[i]: 2 for U+0085, 3 for U+2028 and U+2029; else 0.
std::size_t lineBreakAt(std::string_view text, std::size_t i) {
    // substr stops at the end of the text, so a sequence cut short there matches nothing and its
    // bytes are copied unchanged.
    const auto rest = text.substr(i);
    if (rest.substr(0, 2) == "\xC2\x85") {
        return 2;
    }
    if (rest.substr(0, 3) == "\xE2\x80\xA8" || rest.substr(0, 3) == "\xE2\x80\xA9") {
        return 3;
    }
    return 0;
}

void appendEscaped(std::string& out, unsigned char byte) {
    static constexpr char digits[] = "0123456789ABCDEF";
    out += "\\x";
    // The high four bits come first: 0x7F gives 7, then F.
    out += digits[byte >> 4];
    out += digits[byte & 0xF];
}

} // namespace

std::string escapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (isControl(byte)) {
            appendEscaped(out, byte);
        } else if (const std::size_t length = byte >= 0xC2 ? lineBreakAt(text, i) : 0; length > 0) {
            for (std::size_t k = 0; k < length; ++k) {
                appendEscaped(out, static_cast<unsigned char>(text[i + k]));
            }
            // The loop's ++i then steps over the last byte.
            i += length - 1;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace carrytune
