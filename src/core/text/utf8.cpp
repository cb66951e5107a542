#include "text/utf8.h"

#include <cstring>

namespace carrytune {
namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed sequence at p (lead byte p[0] >= 0x80, `left` bytes from p on), or 0.
std::size_t sequenceAt(const unsigned char* p, std::size_t left) {
    const unsigned char lead = p[0];
    if (lead >= 0xC2 && lead <= 0xDF) {
        return left >= 2 && isContinuation(p[1]) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        // E0 needs A0..BF next (not overlong), ED needs 80..9F (no surrogate)
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
        return left >= 3 && p[1] >= low && p[1] <= high && isContinuation(p[2]) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // F0 needs 90..BF next (not overlong), F4 needs 80..8F (not past U+10FFFF)
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
        return left >= 4 && p[1] >= low && p[1] <= high && isContinuation(p[2]) && isContinuation(p[3]) ? 4
                                                                                                        : 0;
    }
    return 0;
}

} // namespace

bool isUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    while (p != end) {
        // Eight ASCII bytes at a time: most of a playlist is ASCII, and this check is made on all of it.
        if (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if ((word & 0x8080808080808080ULL) == 0) {
                p += 8;
                continue;
            }
        }
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const std::size_t length = sequenceAt(p, static_cast<std::size_t>(end - p));
        if (length == 0) {
            return false;
        }
        p += length;
    }
    return true;
}

} // namespace carrytune
