#pragma once
// A playlist's entries with their details as plain values, so that a test compares them all at once and a
// failure shows each entry, title and duration.

#include "playlist/entrylist.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace carrytune::test {

struct Track {
    std::string entry;
    std::string title;                     // empty: none
    std::optional<std::uint64_t> duration; // milliseconds
    bool operator==(const Track&) const = default;
};

inline void PrintTo(const Track& t, std::ostream* out) {
    *out << "{\"" << t.entry << "\", \"" << t.title << "\", ";
    if (t.duration) {
        *out << *t.duration << " ms}";
    } else {
        *out << "no duration}";
    }
}

inline std::vector<Track> tracksOf(const EntryList& list) {
    std::vector<Track> tracks;
    for (std::size_t i = 0; i < list.size(); ++i) {
        tracks.push_back({std::string(list[i]), std::string(list.title(i)), list.duration(i)});
    }
    return tracks;
}

inline EntryList listOf(const std::vector<Track>& tracks) {
    EntryList list;
    for (const Track& t : tracks) {
        list.push_back(t.entry);
        list.setTitleOfLast(t.title);
        if (t.duration) {
            list.setDurationOfLast(*t.duration);
        }
    }
    return list;
}

} // namespace carrytune::test
