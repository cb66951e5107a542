#include "text/codepagetables.h"

#include "text/utf8.h"

namespace carrytune {
namespace {

bool hasName(std::string_view names, std::string_view name) {
    while (!names.empty()) {
        const auto space = names.find(' ');
        if (names.substr(0, space) == name) {
            return true;
        }
        names = space == std::string_view::npos ? std::string_view() : names.substr(space + 1);
    }
    return false;
}

// The code point of the UTF-8 sequence at text[i], and its length; length 0 when it is not UTF-8 or stands
// for a character above U+FFFF, which no table holds. Read here rather than through isUtf8: this runs on
// every character of every entry of an XML playlist in a code page.
std::pair<char16_t, std::size_t> bmpCodePointAt(std::string_view text, std::size_t i) {
    const auto byteAt = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const auto continues = [&](std::size_t k, unsigned low, unsigned high) {
        return i + k < text.size() && byteAt(k) >= low && byteAt(k) <= high;
    };
    const unsigned lead = byteAt(0);
    if (lead < 0x80) {
        return {static_cast<char16_t>(lead), 1};
    }
    if (lead >= 0xC2 && lead <= 0xDF && continues(1, 0x80, 0xBF)) {
        return {static_cast<char16_t>((lead & 0x1F) << 6 | (byteAt(1) & 0x3F)), 2};
    }
    // No overlong forms (E0 needs A0..BF) and no surrogates (ED needs 80..9F).
    const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned high = lead == 0xED ? 0x9F : 0xBF;
    if (lead >= 0xE0 && lead <= 0xEF && continues(1, low, high) && continues(2, 0x80, 0xBF)) {
        return {static_cast<char16_t>((lead & 0x0F) << 12 | (byteAt(1) & 0x3F) << 6 | (byteAt(2) & 0x3F)), 3};
    }
    return {0, 0};
}

} // namespace

const BuiltInCodePage* builtInCodePage(std::string_view name) {
    for (const auto& page : builtInCodePages()) {
        if (hasName(page.names, name)) {
            return &page;
        }
    }
    return nullptr;
}

std::optional<std::string> tableToUtf8(const BuiltInCodePage& page, std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
            continue;
        }
        std::uint16_t cp = page.high[byte - 0x80];
        if (cp == 0 && page.leads != nullptr && page.leads[byte - 0x80] != 0 && i + 1 < bytes.size()) {
            const std::size_t row = page.leads[byte - 0x80] - 1u;
            cp = page.pairs[row * 256 + static_cast<unsigned char>(bytes[++i])];
        }
        if (cp == 0) {
            return std::nullopt;
        }
        appendUtf8(out, cp);
    }
    return out;
}

TableEncoder::TableEncoder(const BuiltInCodePage& page) : m_bytes(0x10000, 0) {
    // Where two byte forms stand for one character (CP932 has some), the first is written.
    const auto add = [this](std::uint16_t cp, std::uint16_t bytes) {
        if (m_bytes[cp] == 0) {
            m_bytes[cp] = bytes;
        }
    };
    for (unsigned byte = 0x80; byte < 0x100; ++byte) {
        if (const std::uint16_t cp = page.high[byte - 0x80]; cp != 0) {
            add(cp, static_cast<std::uint16_t>(byte));
        }
        if (page.leads == nullptr || page.leads[byte - 0x80] == 0) {
            continue;
        }
        const std::size_t row = page.leads[byte - 0x80] - 1u;
        for (unsigned second = 0; second < 0x100; ++second) {
            if (const std::uint16_t cp = page.pairs[row * 256 + second]; cp != 0) {
                add(cp, static_cast<std::uint16_t>(byte << 8 | second));
            }
        }
    }
}

std::optional<std::string> TableEncoder::encode(std::string_view text) const {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto [cp, length] = bmpCodePointAt(text, i);
        if (length == 0) {
            return std::nullopt;
        }
        i += length;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
            continue;
        }
        const std::uint16_t bytes = m_bytes[cp];
        if (bytes == 0) {
            return std::nullopt;
        }
        if (bytes > 0xFF) {
            out += static_cast<char>(bytes >> 8);
        }
        out += static_cast<char>(bytes & 0xFF);
    }
    return out;
}

} // namespace carrytune
