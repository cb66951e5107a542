#include "plsreader.h"

#include "inifile.h"
#include "playlistfile.h"

#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace carrytune {
namespace {

// n of a key "file<n>", any case: decimal digits without leading zeros, n >= 1; nothing for any other key or
// for an n past limit (no list can get that far).
std::optional<std::size_t> fileKeyNumber(std::string_view key, std::size_t limit) {
    constexpr std::string_view prefix = "file";
    if (key.size() <= prefix.size() || !sameAsciiCaseless(key.substr(0, prefix.size()), prefix) ||
        key[prefix.size()] == '0') {
        return std::nullopt;
    }
    std::size_t number = 0;
    for (const char c : key.substr(prefix.size())) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        number = number * 10 + static_cast<std::size_t>(c - '0');
        if (number > limit) {
            return std::nullopt;
        }
    }
    return number;
}

} // namespace

bool ReadPlsFile(const std::string& FileName, EntryList& List, std::string* reason) {
    std::string bytes;
    if (!readPlaylistBytes(FileName, List, bytes, reason)) {
        return false;
    }
    const IniFile ini(bytes);

    // Keys are read in number order, not file order: File1, File2, ... up to the first one missing or empty.
    // One pass collects the numbered values, so the list costs no lookup per key.
    std::vector<std::pair<std::size_t, std::string_view>> numbered;
    ini.forEachKey("playlist", [&](std::string_view key, std::string_view value) {
        if (const auto number = fileKeyNumber(key, std::numeric_limits<std::size_t>::max() / 10 - 10)) {
            numbered.emplace_back(*number, value);
        }
    });
    // No list gets past as many numbers as there are keys: larger numbers can be dropped.
    std::vector<std::optional<std::string_view>> byNumber(numbered.size() + 1);
    for (const auto& [number, value] : numbered) {
        if (number < byNumber.size() && !byNumber[number]) {
            byNumber[number] = value; // the first key of a name counts
        }
    }
    for (std::size_t n = 1; n < byNumber.size() && byNumber[n] && !byNumber[n]->empty(); ++n) {
        List.emplace_back(*byNumber[n]);
    }
    return true;
}

} // namespace carrytune
