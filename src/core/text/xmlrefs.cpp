#include "text/xmlrefs.h"

#include "text/utf8.h"

#include <array>
#include <cstdint>
#include <optional>

namespace carrytune {
namespace {

struct NamedReference {
    std::string_view name;
    char character;
};

// The longest text between "&" and ";" that can be a reference: "#x" and eight digits.
constexpr std::size_t longestBody = 10;

constexpr std::array<NamedReference, 5> namedReferences{
    {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}}};

// The code point of "#NN" or "#xHH", when it is a Unicode scalar value other than 0.
std::optional<std::uint32_t> numericReference(std::string_view body) {
    if (body.size() < 2 || body.front() != '#') {
        return std::nullopt;
    }
    body.remove_prefix(1);
    std::uint32_t base = 10;
    if (body.front() == 'x') {
        base = 16;
        body.remove_prefix(1);
    }
    if (body.empty() || body.size() > 8) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const char c : body) {
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        value = value * base + digit;
    }
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    return value;
}

// Appends what the reference body (between "&" and ";") stands for; false when it is no known reference.
bool appendReference(std::string& out, std::string_view body) {
    for (const auto& named : namedReferences) {
        if (body == named.name) {
            out += named.character;
            return true;
        }
    }
    if (const auto cp = numericReference(body)) {
        appendUtf8(out, *cp);
        return true;
    }
    return false;
}

} // namespace

std::string decodeXmlReferences(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto amp = text.find('&', pos);
        if (amp == std::string_view::npos) {
            out.append(text.substr(pos));
            break;
        }
        out.append(text.substr(pos, amp - pos));
        // No reference is longer than "&#x10FFFF;" with its eight digits: the ";" is looked for that far
        // only, so a run of "&" costs one pass, not one search to the end of the text each.
        const auto semicolon = text.substr(0, amp + 1 + longestBody + 1).find(';', amp + 1);
        if (semicolon != std::string_view::npos &&
            appendReference(out, text.substr(amp + 1, semicolon - amp - 1))) {
            pos = semicolon + 1;
        } else {
            out += '&';
            pos = amp + 1;
        }
    }
    return out;
}

} // namespace carrytune
