/*
 * Reads playlist durations into milliseconds and writes them back as seconds, in integers
 * throughout, so no decimal suffers from floating point. Both parsers trim blanks and drop one
 * leading plus sign, then rely on digitsValue to turn down signs, exponents and units.
 */
#include "playlist/durationtext.h"

namespace carrytune {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n\v\f") - first + 1);
}

// The value of a run of at most maxDigits digits that is all of text; none for anything else.
std::optional<std::uint64_t> digitsValue(std::string_view text, std::size_t maxDigits) {
    // The limit, which counts leading zeros too, keeps the value from overflowing: 12 digits of
    // seconds times 1000 still fit easily in 64 bits.
    if (text.empty() || text.size() > maxDigits) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        if (!isDigit(c)) {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

} // namespace

std::optional<std::uint64_t> parseSeconds(std::string_view text) {
    text = trimBlanks(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    const auto dot = text.find('.');
    // Digits are required before the dot, so ".5" gives none.
    const auto whole = digitsValue(text.substr(0, dot), 12);
    if (!whole) {
        return std::nullopt;
    }
    std::uint64_t milliseconds = *whole * 1000;
    if (dot != std::string_view::npos) {
        const std::string_view fraction = text.substr(dot + 1);
        if (fraction.empty() || fraction.find_first_not_of("0123456789") != std::string_view::npos) {
            return std::nullopt;
        }
        // For "9.97" this adds 9 * 100 and 7 * 10 to 9000, giving 9970.
        std::uint64_t scale = 100;
        for (std::size_t i = 0; i < fraction.size() && i < 3; ++i, scale /= 10) {
            milliseconds += static_cast<std::uint64_t>(fraction[i] - '0') * scale;
        }
        // The fourth decimal alone decides the rounding, and a carry needs no special care:
        // "0.9995" is 999 + 1 = 1000.
        if (fraction.size() > 3 && fraction[3] >= '5') {
            ++milliseconds;
        }
    }
    return milliseconds;
}

std::optional<std::uint64_t> parseMilliseconds(std::string_view text) {
    text = trimBlanks(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    return digitsValue(text, 15);
}

std::string wholeSecondsText(std::uint64_t milliseconds) {
    // Testing the remainder, rather than adding 500 first, can't overflow for values near the
    // 64-bit limit.
    return std::to_string(milliseconds / 1000 + (milliseconds % 1000 >= 500 ? 1 : 0));
}

} // namespace carrytune
