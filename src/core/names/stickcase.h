#pragma once
// Names as a FAT or exFAT stick compares them: regardless of case.
//
// exFAT compares names through the up-case table written on the stick, and Windows so compares names on
// FAT; Linux's vfat compares fewer letters so, never more. The table here covers the letters music is
// mostly named in: ASCII, Latin-1, Latin Extended-A and Additional, Greek, Cyrillic, Armenian and the
// fullwidth Latin letters. Two names that differ only in the case of a letter it lacks (Georgian, Cherokee,
// ...) are taken as different; should a stick take them as one, the run finds the name taken and never
// overwrites.

#include <string>
#include <string_view>

namespace carrytune {

// name with its letters in upper case as a stick's up-case table has them (see above); other characters and
// bytes that are not UTF-8 as they are. "Ärger.mp3" -> "ÄRGER.MP3"; "мир" -> "МИР".
std::string stickUpperCase(std::string_view name);

} // namespace carrytune
