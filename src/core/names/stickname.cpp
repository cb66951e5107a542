/*
 * Tests names against a stick's rules and repairs those that break them. stickRefusal reports the
 * first broken rule, while stickSafeName uses the same character, ending and device tests to
 * decide what to change, then cuts the result to length. Measuring and cutting both step through
 * the name with unitsAt, so they agree on what each character costs, invalid bytes included.
 */
#include "names/stickname.h"

#include "text/utf8.h"

#include <array>

namespace carrytune {
namespace {

constexpr std::size_t longestExtension = 32;

bool isRefusedCharacter(char c) {
    return std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos;
}

bool isControl(char c) {
    // Where char is signed, bytes from 0x80 up are negative and would count as control characters
    // without the cast.
    return static_cast<unsigned char>(c) < 0x20;
}

bool isDotOrSpace(char c) {
    return c == '.' || c == ' ';
}

// Units of the character at `at` and its length in bytes (an invalid byte: one unit, one byte).
std::pair<std::size_t, std::size_t> unitsAt(std::string_view name, std::size_t at) {
    const Utf8Char c = decodeUtf8(name, at);
    if (c.length == 0) {
        return {1, 1};
    }
    // A character past U+FFFF takes a surrogate pair in UTF-16: an emoji of four bytes gives {2,
    // 4}.
    return {c.cp > 0xFFFF ? 2 : 1, c.length};
}

// The length of the device name name starts with when the part before its first dot, blanks at its end
// ignored, is one; 0 otherwise.
std::size_t deviceNameLength(std::string_view name) {
    // Without a dot, find gives npos and substr takes the whole name.
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') {
        base.remove_suffix(1);
    }
    std::string upper(base);
    for (char& c : upper) {
        // Only ASCII letters change, so upper keeps base's length and the bytes of a superscript
        // digit stay comparable.
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    static constexpr std::array<std::string_view, 4> plain{"CON", "PRN", "AUX", "NUL"};
    for (const auto device : plain) {
        if (upper == device) {
            // The length leaves out the ignored blanks, so stickSafeName puts its "_" right after
            // the device name: "CON .mp3" becomes "CON_ .mp3".
            return base.size();
        }
    }
    if (upper.size() < 4 || (!upper.starts_with("COM") && !upper.starts_with("LPT"))) {
        return 0;
    }
    const std::string_view number = std::string_view(upper).substr(3);
    const bool digit = number.size() == 1 && number[0] >= '1' && number[0] <= '9';
    // A superscript digit is two bytes in UTF-8, so it fails the one-byte digit test and is
    // compared as text.
    const bool superscript = number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
    return digit || superscript ? base.size() : 0;
}

void dropTrailingDotsAndSpaces(std::string& name) {
    while (!name.empty() && isDotOrSpace(name.back())) {
        name.pop_back();
    }
}

// name with each refused or control character and each byte that is not UTF-8 made "_".
std::string withCharactersReplaced(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        const Utf8Char c = decodeUtf8(name, at);
        // Every byte of a longer UTF-8 character is 0x80 or above, so only one-byte characters can
        // be refused or control characters.
        if (c.length == 0 || (c.length == 1 && (isRefusedCharacter(name[at]) || isControl(name[at])))) {
            out += '_';
            at += 1;
        } else {
            out += name.substr(at, c.length);
            at += c.length;
        }
    }
    return out;
}

} // namespace

std::optional<NameRefusal> stickRefusal(std::string_view name) {
    using Why = NameRefusal::Why;
    // The whole name is decoded before any other rule is tried, so invalid bytes are reported even
    // when a refused character stands before them. The next loop can then go byte by byte.
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = decodeUtf8(name, at).length;
        if (length == 0) {
            return NameRefusal{Why::NotUtf8};
        }
        at += length;
    }
    for (const char c : name) {
        if (isRefusedCharacter(c)) {
            return NameRefusal{Why::RefusedCharacter, c};
        }
        if (isControl(c)) {
            return NameRefusal{Why::ControlCharacter, c};
        }
    }
    if (!name.empty() && isDotOrSpace(name.back())) {
        return NameRefusal{Why::TrailingDotOrSpace};
    }
    if (deviceNameLength(name) != 0) {
        return NameRefusal{Why::DeviceName};
    }
    if (utf16Units(name) > stickNameUnits) {
        return NameRefusal{Why::TooLong};
    }
    return std::nullopt;
}

std::string stickSafeName(std::string_view name) {
    std::string safe = withCharactersReplaced(name);
    // Has to precede the cut: in an overlong name ending in ".mp3. ", the last dot would pass for
    // the start of the extension and ".mp3" could be cut away.
    dropTrailingDotsAndSpaces(safe);
    if (const std::size_t device = deviceNameLength(safe); device != 0) {
        // Adds a unit, so it comes before the cut: a name of 255 units would otherwise end up with
        // 256.
        safe.insert(device, 1, '_');
    }
    safe = cutToUnits(safe, stickNameUnits);
    dropTrailingDotsAndSpaces(safe); // a cut without an extension may end in one
    return safe.empty() ? "_" : safe;
}

std::size_t utf16Units(std::string_view name) {
    std::size_t units = 0;
    for (std::size_t at = 0; at < name.size();) {
        const auto [charUnits, length] = unitsAt(name, at);
        units += charUnits;
        at += length;
    }
    return units;
}

std::size_t extensionStart(std::string_view name) {
    const auto dot = name.rfind('.');
    // The dot counts towards the limit, so at most 31 units may follow it.
    if (dot == std::string_view::npos || dot == 0 || utf16Units(name.substr(dot)) > longestExtension) {
        return name.size();
    }
    return dot;
}

std::string_view leadingUnits(std::string_view text, std::size_t units) {
    std::size_t at = 0;
    while (at < text.size()) {
        const auto [charUnits, length] = unitsAt(text, at);
        // A character of two units doesn't fit in one remaining unit, so the result may be one
        // unit short.
        if (charUnits > units) {
            break;
        }
        units -= charUnits;
        at += length;
    }
    return text.substr(0, at);
}

std::string cutToUnits(std::string_view name, std::size_t units) {
    if (utf16Units(name) <= units) {
        return std::string(name);
    }
    const std::size_t extension = extensionStart(name);
    const std::size_t extensionUnits = utf16Units(name.substr(extension));
    // With units at 255, a 300-unit name ending in ".mp3" keeps up to 251 units of its base and
    // the 4 of its extension. An extension that takes all the units would leave no base, so the
    // name is then cut as plain text.
    if (extension == name.size() || extensionUnits >= units) {
        return std::string(leadingUnits(name, units));
    }
    return std::string(leadingUnits(name.substr(0, extension), units - extensionUnits)) +
           std::string(name.substr(extension));
}

} // namespace carrytune
