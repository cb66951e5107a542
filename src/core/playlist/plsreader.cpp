#include "playlist/plsreader.h"

#include "playlist/durationtext.h"
#include "playlist/playlistfile.h"
#include "text/inifile.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace carrytune {
namespace {

// A key's N when it is prefix and then N (any case), as N's digits without leading zeros ("" for zero), so
// numbers of any length compare right. A template, so that each prefix's check is made inline: it runs for
// every key of a file.
template <std::size_t size>
std::optional<std::string_view> keyNumber(std::string_view key, const char (&name)[size]) {
    const std::string_view prefix(name, size - 1);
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

// Puts values in number order, keeping the first of each number.
void sortByNumber(std::vector<NumberedValue>& numbered) {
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
}

// The keys of section "playlist" that a list is made of: FileN, and for details TitleN and LengthN.
struct PlsKeys {
    std::vector<NumberedValue> files;
    std::vector<NumberedValue> titles;
    std::vector<NumberedValue> lengths;
};

PlsKeys readKeys(const IniFile& ini, StopCheck& stop, bool details) {
    PlsKeys keys;
    ini.forEachKey("playlist", [&](std::string_view key, std::string_view value) {
        if (const auto file = keyNumber(key, "file")) {
            if (!stop(key.size() + value.size())) {
                keys.files.push_back({*file, value});
            }
            return;
        }
        if (!details) {
            return;
        }
        if (const auto title = keyNumber(key, "title")) {
            keys.titles.push_back({*title, value});
        } else if (const auto length = keyNumber(key, "length")) {
            keys.lengths.push_back({*length, value});
        }
    });
    sortByNumber(keys.files);
    sortByNumber(keys.titles);
    sortByNumber(keys.lengths);
    return keys;
}

// The value among values, from `next` on, whose number is number's; both go in number order, so next only
// moves on.
std::optional<std::string_view> valueOfNumber(const std::vector<NumberedValue>& values, std::size_t& next,
                                              const NumberedValue& number) {
    while (next < values.size() && lessNumber(values[next], number)) {
        ++next;
    }
    if (next < values.size() && values[next].number == number.number) {
        return values[next].value;
    }
    return std::nullopt;
}

EntryList readPls(std::string_view text, StopCheck& stop, bool details) {
    const IniFile ini(text, &stop);
    const PlsKeys keys = readKeys(ini, stop, details);
    std::size_t bytes = 0;
    for (const auto& [number, value] : keys.files) {
        bytes += value.size();
    }
    EntryList entries;
    entries.reserve(keys.files.size(), bytes);
    std::size_t nextTitle = 0, nextLength = 0;
    for (const NumberedValue& file : keys.files) {
        if (stop(file.value.size())) {
            break;
        }
        entries.push_back(file.value);
        if (const auto title = valueOfNumber(keys.titles, nextTitle, file)) {
            entries.setTitleOfLast(*title);
        }
        if (const auto length = valueOfNumber(keys.lengths, nextLength, file)) {
            if (const auto milliseconds = parseSeconds(*length)) {
                entries.setDurationOfLast(*milliseconds);
            }
        }
    }
    return entries;
}

} // namespace

EntryList parsePlsText(std::string_view text, StopCheck& stop) {
    return readPls(text, stop, false);
}

EntryList parsePlsText(std::string_view text) {
    StopCheck never;
    return parsePlsText(text, never);
}

EntryList parsePlsTextWithDetails(std::string_view text, StopCheck& stop) {
    return readPls(text, stop, true);
}

EntryList parsePlsTextWithDetails(std::string_view text) {
    StopCheck never;
    return parsePlsTextWithDetails(text, never);
}

bool ReadPlsFile(const std::string& FileName, EntryList& List) {
    return readPlaylistInto(parsePlsText, FileName, List);
}

} // namespace carrytune
