#pragma once
// Names that put files in playlist order for a device that plays a folder by name: a position before the
// name. Pure; nothing fails.

#include <cstddef>
#include <string>
#include <string_view>

namespace carrytune {

// The prefix of the file at position (from 1) of count: the position zero-padded to as many digits as count
// (or position, when larger) has, and at least two, then " - ", so that names sort as positions do.
// (1, 9) -> "01 - "; (10, 10) -> "10 - "; (7, 100) -> "007 - "; (12, 1000) -> "0012 - ".
std::string numberPrefix(std::size_t position, std::size_t count);

// name with its position's prefix before it. (3, 12, "a.mp3") -> "03 - a.mp3".
std::string numberedName(std::size_t position, std::size_t count, std::string_view name);

} // namespace carrytune
