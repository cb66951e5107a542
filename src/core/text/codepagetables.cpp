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

// The code point of the UTF-8 sequence at text[i], and its length; length 0 when it is not UTF-8.
std::pair<char32_t, std::size_t> codePointAt(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (i + length > text.size() || !isUtf8(text.substr(i, length))) {
        return {0, 0};
    }
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        cp = cp << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    return {cp, length};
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

TableEncoder::TableEncoder(const BuiltInCodePage& page) {
    // Where two byte forms stand for one character (CP932 has some), the first is written.
    for (unsigned byte = 0x80; byte < 0x100; ++byte) {
        if (const std::uint16_t cp = page.high[byte - 0x80]; cp != 0) {
            m_bytes.emplace(cp, static_cast<std::uint16_t>(byte));
        }
        if (page.leads == nullptr || page.leads[byte - 0x80] == 0) {
            continue;
        }
        const std::size_t row = page.leads[byte - 0x80] - 1u;
        for (unsigned second = 0; second < 0x100; ++second) {
            if (const std::uint16_t cp = page.pairs[row * 256 + second]; cp != 0) {
                m_bytes.emplace(cp, static_cast<std::uint16_t>(byte << 8 | second));
            }
        }
    }
}

std::optional<std::string> TableEncoder::encode(std::string_view text) const {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto [cp, length] = codePointAt(text, i);
        if (length == 0) {
            return std::nullopt;
        }
        i += length;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
            continue;
        }
        const auto found = m_bytes.find(cp);
        if (found == m_bytes.end()) {
            return std::nullopt;
        }
        if (found->second > 0xFF) {
            out += static_cast<char>(found->second >> 8);
        }
        out += static_cast<char>(found->second & 0xFF);
    }
    return out;
}

} // namespace carrytune
