#include "playlist/plsreader.h"

#include "playlist/playlistfile.h"
#include "text/inifile.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace carrytune {
namespace {

// A FileN key's N as its digits without leading zeros ("" for zero), so numbers of any length compare right.
std::optional<std::string_view> fileKeyNumber(std::string_view key) {
    constexpr std::string_view prefix = "file";
    if (key.size() <= prefix.size() || !sameAsciiCaseless(key.substr(0, prefix.size()), prefix)) {
        return std::nullopt;
    }
    std::string_view digits = key.substr(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
    return digits;
}

struct NumberedValue {
    std::string_view number; // digits without leading zeros
    std::string_view value;
};

bool lessNumber(const NumberedValue& a, const NumberedValue& b) {
    return a.number.size() != b.number.size() ? a.number.size() < b.number.size() : a.number < b.number;
}

} // namespace

EntryList parsePlsText(std::string_view text, StopCheck& stop) {
    const IniFile ini(text, &stop);
    std::vector<NumberedValue> numbered;
    ini.forEachKey("playlist", [&](std::string_view key, std::string_view value) {
        if (const auto number = fileKeyNumber(key); number && !stop(key.size() + value.size())) {
            numbered.push_back({*number, value});
        }
    });
    // Players write the keys in number order: sorting is then skipped. Of keys of one number the first
    // counts, which a stable sort keeps first.
    const auto notIncreasing = [](const NumberedValue& a, const NumberedValue& b) {
        return !lessNumber(a, b);
    };
    if (std::adjacent_find(numbered.begin(), numbered.end(), notIncreasing) != numbered.end()) {
        std::stable_sort(numbered.begin(), numbered.end(), lessNumber);
        const auto sameNumber = [](const NumberedValue& a, const NumberedValue& b) {
            return a.number == b.number;
        };
        numbered.erase(std::unique(numbered.begin(), numbered.end(), sameNumber), numbered.end());
    }
    std::size_t bytes = 0;
    for (const auto& [number, value] : numbered) {
        bytes += value.size();
    }
    EntryList entries;
    entries.reserve(numbered.size(), bytes);
    for (const auto& [number, value] : numbered) {
        if (stop(value.size())) {
            break;
        }
        entries.push_back(value);
    }
    return entries;
}

EntryList parsePlsText(std::string_view text) {
    StopCheck never;
    return parsePlsText(text, never);
}

bool ReadPlsFile(const std::string& FileName, EntryList& List) {
    return readPlaylistInto(parsePlsText, FileName, List);
}

} // namespace carrytune
