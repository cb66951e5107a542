#pragma once
// Durations as playlists write them: in seconds (an M3U #EXTINF, a PLS LengthN), where a negative number
// means none (-1 for a stream), or in milliseconds (an XSPF duration, a WPL duration attribute). Held in
// milliseconds. Text of any other shape gives no duration; nothing fails.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace carrytune {

// Seconds, perhaps with decimals, blanks around allowed: "215" -> 215000; " 9.97 " -> 9970; "0.0005" -> 1
// (rounded to the millisecond); "-1", "", "1e3", "12s" -> none. Over 10^12 seconds: none.
std::optional<std::uint64_t> parseSeconds(std::string_view text);

// Whole milliseconds, blanks around allowed: "404309" -> 404309; "+5" -> 5; "-1", "1.5", "" -> none. Over
// 10^15: none.
std::optional<std::uint64_t> parseMilliseconds(std::string_view text);

// Milliseconds as whole seconds, rounded to the nearest, as players read a length: 404309 -> "404";
// 9500 -> "10".
std::string wholeSecondsText(std::uint64_t milliseconds);

} // namespace carrytune
