#pragma once
// Which characters are letters, their case and their script: enough of Unicode to tell how a text reads
// once decoded from a code page (see codepagedetection.h). It covers the characters single-byte code pages
// hold (Latin, Greek, Cyrillic, Hebrew, Arabic, Thai); any other character counts as no letter. The rules
// are tables of their own, not the C library's, which needs locale files a minimal system may lack.

namespace carrytune {

enum class LetterCase {
    NotALetter,
    Upper,
    Lower,
    Caseless, // a letter of a script without case (Hebrew, Arabic, Thai), or one whose case isn't told here
};

enum class Script { Latin, Greek, Cyrillic, Hebrew, Arabic, Thai, Other };

// 'A' -> Upper; U+0451 (ё) -> Lower; U+05D0 (א) -> Caseless; U+00A4 (¤) -> NotALetter.
LetterCase letterCase(char32_t cp);

// The script of a letter: U+00E9 (é) -> Latin; U+0416 (Ж) -> Cyrillic.
Script scriptOf(char32_t cp);

} // namespace carrytune
