/*
 * Puts a file's padded list position before its name, building both from the arguments alone.
 */
#include "names/numberedname.h"

#include <algorithm>

namespace carrytune {

std::string numberPrefix(std::size_t position, std::size_t count) {
    const std::string digits = std::to_string(position);
    // Counting digits.size() keeps the unsigned subtraction below from wrapping when position
    // exceeds count: (100, 9) gives width 3, no zeros.
    const std::size_t width = std::max<std::size_t>({2, std::to_string(count).size(), digits.size()});
    return std::string(width - digits.size(), '0') + digits + " - ";
}

std::string numberedName(std::size_t position, std::size_t count, std::string_view name) {
    return numberPrefix(position, count) + std::string(name);
}

} // namespace carrytune
