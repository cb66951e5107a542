#pragma once
// Percent-escapes, as URLs and URI references write bytes: "%20" for a space.

#include <string>
#include <string_view>

namespace carrytune {

// True when text holds a "%" followed by two hex digits.
bool hasPercentEscape(std::string_view text);

// Every %XX replaced by its byte; a "%" not followed by two hex digits stays as it is. "a%20b%" -> "a b%".
std::string percentDecoded(std::string_view text);

// Every byte for which keep answers false written as %XX (capital hex digits), the others as they are.
// ("a b%", keep letters) -> "a%20b%25".
std::string percentEscaped(std::string_view text, bool (*keep)(char));

} // namespace carrytune
