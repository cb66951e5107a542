/*
 * Turns a UTF-8 name into upper case one character at a time. The loop decodes a code point,
 * upper() picks the mapping by its block, and the result is encoded again. Each mapping turns one
 * code point into one and hands back those it has no rule for, so results can be compared byte for
 * byte.
 */
#include "names/stickcase.h"

#include "text/utf8.h"

#include <cstdint>

namespace carrytune {
namespace {

bool within(std::uint32_t cp, std::uint32_t first, std::uint32_t last) {
    return cp >= first && cp <= last;
}

// In a block where capitals and small letters alternate, the small letter is the one of the given parity.
std::uint32_t pairUpper(std::uint32_t cp, std::uint32_t smallParity) {
    // Each range passed in must start at a capital and end at a small letter: 0x101 with parity 1
    // gives 0x100.
    return cp % 2 == smallParity ? cp - 1 : cp;
}

std::uint32_t latinUpper(std::uint32_t cp) {
    // 0xF7 is the division sign; the offset would make it 0xD7, the multiplication sign.
    if (within(cp, 'a', 'z') || (within(cp, 0xE0, 0xFE) && cp != 0xF7)) {
        return cp - 0x20;
    }
    if (cp == 0xFF) {
        return 0x178;
    }
    // The gaps are deliberate: 0x131, the dotless i, would otherwise become 0x130, the dotted
    // capital.
    if (within(cp, 0x100, 0x12F) || within(cp, 0x132, 0x137) || within(cp, 0x14A, 0x177) ||
        within(cp, 0x1E00, 0x1E95) || within(cp, 0x1EA0, 0x1EFF)) {
        return pairUpper(cp, 1);
    }
    if (within(cp, 0x139, 0x148) || within(cp, 0x179, 0x17E)) {
        return pairUpper(cp, 0);
    }
    if (within(cp, 0xFF41, 0xFF5A)) {
        return cp - 0x20;
    }
    return cp;
}

std::uint32_t greekUpper(std::uint32_t cp) {
    if (cp == 0x3AC) {
        return 0x386;
    }
    if (within(cp, 0x3AD, 0x3AF)) {
        return cp - 0x25;
    }
    // Must come before the range below, whose offset would give 0x3A2, which is no letter.
    if (cp == 0x3C2) {
        return 0x3A3; // final sigma
    }
    if (within(cp, 0x3B1, 0x3CB)) {
        return cp - 0x20;
    }
    if (cp == 0x3CC) {
        return 0x38C;
    }
    if (within(cp, 0x3CD, 0x3CE)) {
        return cp - 0x3F;
    }
    return cp;
}

std::uint32_t cyrillicUpper(std::uint32_t cp) {
    if (within(cp, 0x430, 0x44F)) {
        return cp - 0x20;
    }
    if (within(cp, 0x450, 0x45F)) {
        return cp - 0x50;
    }
    if (within(cp, 0x460, 0x481) || within(cp, 0x48A, 0x4BF) || within(cp, 0x4D0, 0x52F)) {
        return pairUpper(cp, 1);
    }
    if (within(cp, 0x4C1, 0x4CE)) {
        return pairUpper(cp, 0);
    }
    // This letter's capital stands in front of the alternating pairs, so parity can't find it.
    if (cp == 0x4CF) {
        return 0x4C0;
    }
    if (within(cp, 0x561, 0x586)) {
        return cp - 0x30; // Armenian
    }
    return cp;
}

std::uint32_t upper(std::uint32_t cp) {
    if (within(cp, 0x370, 0x3FF)) {
        return greekUpper(cp);
    }
    if (within(cp, 0x400, 0x58F)) {
        return cyrillicUpper(cp);
    }
    return latinUpper(cp);
}

} // namespace

std::string stickUpperCase(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        const Utf8Char c = decodeUtf8(name, at);
        // Stepping over a single byte keeps the loop moving and lets decoding resume at the next
        // one.
        if (c.length == 0) {
            out += name[at++];
            continue;
        }
        appendUtf8(out, upper(c.cp));
        at += c.length;
    }
    return out;
}

} // namespace carrytune
