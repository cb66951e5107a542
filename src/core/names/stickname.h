#pragma once
// File names every FAT, exFAT and NTFS stick takes, and what such a stick refuses in a name: for the devices
// that read a stick (car stereos, players, Windows) as much as for the file system itself.
//
// Refused: the characters < > : " / \ | ? * and the control characters U+0000 to U+001F; a name that ends in
// a dot or a space (Windows drops them and then can't open the file under its own name); the DOS device names
// CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9 (and COM and LPT with a superscript 1, 2 or 3), in any
// case, alone or before a dot ("nul.tar.gz"), blanks after them ignored; a name of more than 255 UTF-16 code
// units; and bytes that are not UTF-8, which a stick mounted as UTF-8 (as desktops mount them) can't store.
// Nothing here fails: the functions are pure rules on the name's bytes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace carrytune {

// The most UTF-16 code units a name on a stick may take.
constexpr std::size_t stickNameUnits = 255;

// Why a stick refuses a name: the first rule it breaks, in the order below.
struct NameRefusal {
    enum class Why {
        NotUtf8,          // bytes that are not UTF-8
        RefusedCharacter, // one of < > : " / \ | ? * (character says which)
        ControlCharacter, // a control character (character says which)
        TrailingDotOrSpace,
        DeviceName, // CON, NUL, COM1, ...
        TooLong,    // over stickNameUnits UTF-16 code units
    };
    Why why;
    char character = 0;
};

// Why a stick refuses name, or nothing when every stick takes it. "a:b.mp3" -> RefusedCharacter ':';
// "Con.mp3" -> DeviceName; "a.mp3" -> nothing.
std::optional<NameRefusal> stickRefusal(std::string_view name);

// name made one that every stick takes, changed only where a rule needs it: each refused or control
// character and each byte that is not UTF-8 becomes "_" (not a look-alike such as "：": car stereos and
// players often lack the glyph and show a box, and "_" is what a user recognises as "replaced"); dots and
// spaces at the end go; a device name gets "_" after it ("CON.mp3" -> "CON_.mp3"); a name over 255 units is
// cut (see cutToUnits); a name left empty becomes "_". A name every stick takes is answered unchanged.
// "AC/DC: Live?.mp3" -> "AC_DC_ Live_.mp3"; "Track. " -> "Track".
std::string stickSafeName(std::string_view name);

// How many UTF-16 code units name takes: two for a character past U+FFFF, one for any other character and
// for each byte that is not UTF-8.
std::size_t utf16Units(std::string_view name);

// Where name's extension starts, as cutting and numbering keep it: at its last dot, unless that dot starts
// the name or what follows it is over 32 units (no extension then: name.size()). "a.b.mp3" -> 3.
std::size_t extensionStart(std::string_view name);

// The longest start of text that takes at most units UTF-16 code units, never ending inside a character.
std::string_view leadingUnits(std::string_view text, std::size_t units);

// name cut to at most units UTF-16 code units, never inside a character: the part before the extension is
// shortened and the extension kept, or, when the extension leaves no room, name's end is cut. A name within
// units is answered unchanged.
std::string cutToUnits(std::string_view name, std::size_t units);

} // namespace carrytune
