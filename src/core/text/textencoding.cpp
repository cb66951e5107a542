/*
 * Looks at the first bytes for a byte order mark and gives back the text behind it. UTF-16 is
 * decoded into a new string that then replaces the caller's; otherwise the bytes are left alone
 * and only the view is narrowed. Either way the view points into the caller's string, so it holds
 * only while that string lives unchanged.
 */
#include "text/textencoding.h"

#include "text/utf8.h"

#include <cstdint>

namespace carrytune {
namespace {

constexpr std::uint32_t replacement = 0xFFFD;

// UTF-16 (without its mark) as UTF-8; empty when stop stops.
std::string utf16ToUtf8(std::string_view data, bool bigEndian, StopCheck& stop) {
    // Needs at + 1 < data.size(), which the callers below check first.
    const auto unit = [&](std::size_t at) {
        const auto first = static_cast<std::uint32_t>(static_cast<unsigned char>(data[at]));
        const auto second = static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 1]));
        return bigEndian ? (first << 8 | second) : (second << 8 | first);
    };
    std::string out;
    // A surrogate pair's four bytes come from two units, so they fit as well; the 3 added covers
    // the U+FFFD for a lone last byte.
    out.reserve(data.size() / 2 * 3 + 3); // at most three bytes per unit; pages untouched stay unused
    char buffer[4096];
    std::size_t used = 0;
    std::size_t at = 0;
    while (at + 1 < data.size()) {
        // Four bytes is the longest form encodeUtf8 writes. stop is asked only at these flushes,
        // so a short text is decoded without asking it.
        if (used + 4 > sizeof buffer) {
            out.append(buffer, used);
            used = 0;
            if (stop(sizeof buffer)) {
                return {};
            }
        }
        std::uint32_t cp = unit(at);
        at += 2;
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. A high surrogate without a low
        // one after it takes up only its own unit, and the next unit is then read afresh.
        if (cp >= 0xD800 && cp <= 0xDBFF && at + 1 < data.size() && unit(at) >= 0xDC00 &&
            unit(at) <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(at) - 0xDC00);
            at += 2;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = replacement;
        }
        used += encodeUtf8(cp, buffer + used);
    }
    if (at < data.size()) { // a lone byte at the end, which needs room of its own in the buffer
        if (used + 4 > sizeof buffer) {
            out.append(buffer, used);
            used = 0;
        }
        used += encodeUtf8(replacement, buffer + used);
    }
    out.append(buffer, used);
    return out;
}

} // namespace

bool hasByteOrderMark(std::string_view bytes) {
    return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") ||
           bytes.starts_with("\xEF\xBB\xBF");
}

std::string_view playlistText(std::string& bytes, StopCheck& stop) {
    const std::string_view view(bytes);
    if (view.starts_with("\xFF\xFE") || view.starts_with("\xFE\xFF")) {
        // view looks into bytes, so the decoding must finish in a string of its own before bytes
        // is overwritten; view must not be used after that.
        std::string text = utf16ToUtf8(view.substr(2), view.front() == '\xFE', stop);
        bytes = std::move(text); // frees the UTF-16 form
        if (stop.stopped()) {
            bytes = std::string();
        }
        return bytes;
    }
    if (view.starts_with("\xEF\xBB\xBF")) {
        return view.substr(3);
    }
    return view;
}

std::string_view playlistText(std::string& bytes) {
    StopCheck never;
    return playlistText(bytes, never);
}

} // namespace carrytune
