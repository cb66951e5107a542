#pragma once
// A hash for unordered containers of std::string that can be searched with a std::string_view, so a lookup
// makes no string (with std::equal_to<> as the key comparison).

#include <cstddef>
#include <functional>
#include <string_view>

namespace carrytune {

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

} // namespace carrytune
