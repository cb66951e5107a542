/*
 * Answers in two steps: the code point's range picks a script, then that script's own ranges pick
 * the case. letterCase relies on scriptOf for the first step, so a range added to a per-script
 * function has no effect unless scriptOf also sends those code points there. Nothing is stored
 * between calls, so they may come in any order.
 */
#include "text/letters.h"

namespace carrytune {
namespace {

bool in(char32_t cp, char32_t first, char32_t last) {
    return cp >= first && cp <= last;
}

// Pairs of capital and small letter, the capital at the even code point: most of Latin Extended-A, Latin
// Extended Additional and the Cyrillic letters past U+045F.
LetterCase evenCapital(char32_t cp) {
    // Goes by parity alone and leaves the choice of range to the caller: U+0100 is even, so Upper;
    // U+0101 is odd, so Lower.
    return cp % 2 == 0 ? LetterCase::Upper : LetterCase::Lower;
}

LetterCase latinCase(char32_t cp) {
    // The multiplication sign U+00D7 and the division sign U+00F7 sit among the accented letters
    // and have to be cut out of both ranges.
    if (in(cp, 'A', 'Z') || (in(cp, 0xC0, 0xDE) && cp != 0xD7)) {
        return LetterCase::Upper;
    }
    if (in(cp, 'a', 'z') || (in(cp, 0xDF, 0xFF) && cp != 0xF7) || cp == 0xB5) {
        return LetterCase::Lower;
    }
    if (cp == 0xAA || cp == 0xBA) {
        return LetterCase::Caseless; // ª º
    }
    if (in(cp, 0x100, 0x137) || in(cp, 0x14A, 0x177)) {
        return evenCapital(cp);
    }
    // Parity is reversed here: the unpaired U+0138 pushes the capitals to odd code points (U+0139
    // Upper, U+013A Lower) until the unpaired U+0149 pushes them back. U+0178, whose small letter
    // is U+00FF, does the same for U+0179 onwards.
    if (in(cp, 0x139, 0x148) || in(cp, 0x179, 0x17E)) {
        return cp % 2 == 1 ? LetterCase::Upper : LetterCase::Lower;
    }
    if (cp == 0x178) {
        return LetterCase::Upper; // Ÿ
    }
    if (cp == 0x138 || cp == 0x149 || cp == 0x17F) {
        return LetterCase::Lower; // ĸ ŉ ſ
    }
    if (in(cp, 0x180, 0x24F)) {
        return LetterCase::Caseless; // Latin Extended-B: ƒ, Ș, ...
    }
    if (in(cp, 0x1E00, 0x1EFF)) {
        return evenCapital(cp);
    }
    return LetterCase::NotALetter;
}

LetterCase greekCase(char32_t cp) {
    // U+03A2 is an unassigned gap between the capitals.
    if (cp == 0x386 || in(cp, 0x388, 0x38F) || (in(cp, 0x391, 0x3AB) && cp != 0x3A2)) {
        return LetterCase::Upper;
    }
    // U+0390 is a small letter placed ahead of the capitals, apart from the other small ones.
    if (in(cp, 0x390, 0x390) || in(cp, 0x3AC, 0x3CE)) {
        return LetterCase::Lower;
    }
    return LetterCase::NotALetter;
}

LetterCase cyrillicCase(char32_t cp) {
    if (in(cp, 0x400, 0x42F)) {
        return LetterCase::Upper;
    }
    if (in(cp, 0x430, 0x45F)) {
        return LetterCase::Lower;
    }
    // U+0482 to U+0489, left out between the two ranges, are a sign and combining marks, not
    // letters.
    if (in(cp, 0x460, 0x481) || in(cp, 0x48A, 0x4FF)) {
        return evenCapital(cp);
    }
    return LetterCase::NotALetter;
}

} // namespace

LetterCase letterCase(char32_t cp) {
    switch (scriptOf(cp)) {
    case Script::Latin:
        return latinCase(cp);
    case Script::Greek:
        return greekCase(cp);
    case Script::Cyrillic:
        return cyrillicCase(cp);
    case Script::Hebrew: // letters and their points
        return in(cp, 0x5B0, 0x5C7) || in(cp, 0x5D0, 0x5EA) ? LetterCase::Caseless : LetterCase::NotALetter;
    case Script::Arabic: // letters and their marks
        return in(cp, 0x621, 0x652) || in(cp, 0x66E, 0x6D3) ? LetterCase::Caseless : LetterCase::NotALetter;
    case Script::Thai: // letters and their marks
        return in(cp, 0xE01, 0xE3A) || in(cp, 0xE40, 0xE4E) ? LetterCase::Caseless : LetterCase::NotALetter;
    case Script::Other:
        break;
    }
    return LetterCase::NotALetter;
}

Script scriptOf(char32_t cp) {
    // Digits, punctuation and control characters below U+0250 answer Latin too, so a script alone
    // doesn't show that cp is a letter: '5' is Latin here, yet letterCase gives NotALetter.
    if (cp < 0x250 || in(cp, 0x1E00, 0x1EFF)) {
        return Script::Latin;
    }
    if (in(cp, 0x370, 0x3FF)) {
        return Script::Greek;
    }
    if (in(cp, 0x400, 0x52F)) {
        return Script::Cyrillic;
    }
    if (in(cp, 0x590, 0x5FF)) {
        return Script::Hebrew;
    }
    if (in(cp, 0x600, 0x6FF)) {
        return Script::Arabic;
    }
    if (in(cp, 0xE00, 0xE7F)) {
        return Script::Thai;
    }
    return Script::Other;
}

} // namespace carrytune
