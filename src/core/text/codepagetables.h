#pragma once
// Code pages built into the program, read without iconv: iconv keeps its code pages in modules that a minimal
// system or a chroot may lack, and the code pages playlists are written in must read everywhere. Each is a
// table from its bytes to Unicode, made from iconv's own tables when the program is built
// (tools/makecodepagetables.cpp), so that both read a text the same. Single-byte code pages (CP1251, CP866,
// KOI8-R, ISO-8859-x, ...) and those of one or two bytes a character (CP932, CP936, CP949, CP950) are here;
// any other is left to iconv.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace carrytune {

struct BuiltInCodePage {
    std::string_view
        names; // in capitals, space-separated, the first as iconv names it: "WINDOWS-1251 CP1251"
    const std::uint16_t* high; // 128: the character each byte 0x80..0xFF stands for alone; 0 for none
    const std::uint8_t* leads; // 128, or nullptr: for a byte that starts a pair, 1 + its row in pairs; else 0
    const std::uint16_t* pairs; // rows of 256: the character of a pair, by its second byte; 0 for none
};

// Every built-in code page (the made file builtincodepages.cpp).
std::span<const BuiltInCodePage> builtInCodePages();

// The built-in code page one of whose names is name, in capitals; nullptr for none.
const BuiltInCodePage* builtInCodePage(std::string_view name);

// bytes in the code page as UTF-8; nothing when a byte or pair stands for no character, or a pair is cut off.
std::optional<std::string> tableToUtf8(const BuiltInCodePage& page, std::string_view bytes);

// UTF-8 text written in a built-in code page, through a map from characters to bytes made once.
class TableEncoder {
public:
    explicit TableEncoder(const BuiltInCodePage& page);
    // Nothing when text holds a character the code page lacks, or is not UTF-8.
    std::optional<std::string> encode(std::string_view text) const;

private:
    // By character (U+0000..U+FFFF): a byte, or a pair with its first byte above; 0 for none.
    std::vector<std::uint16_t> m_bytes;
};

} // namespace carrytune
