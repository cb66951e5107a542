#include "playlist/xspfreader.h"

#include "playlist/durationtext.h"
#include "playlist/xmlentries.h"
#include "text/xmlrefs.h"
#include "text/xmlscan.h"

#include <optional>
#include <string>
#include <vector>

namespace carrytune {
namespace {

// Follows the open elements to find each track's first location and collect its text, and for details its
// first title and duration.
class TrackLocations final : public XmlHandler {
public:
    TrackLocations(EntryList& entries, bool details) : m_entries(entries), m_details(details) {}

    void startElement(std::string_view name, const char* const*) override {
        if (!m_open.empty() && (m_open.back() == Role::Location || isText(m_open.back()))) {
            if (m_open.back() == Role::Location) {
                finishLocation(); // the text read is what comes before a child element
            }
            m_open.back() = Role::Other;
        }
        const Role parent = m_open.empty() ? Role::Other : m_open.back();
        const bool inTrack = parent == Role::Track || parent == Role::TrackWithLocation;
        Role role = Role::Other;
        if (name == "trackList") {
            role = Role::TrackList;
        } else if (name == "track" && parent == Role::TrackList) {
            role = Role::Track;
            if (m_details) {
                startTrack();
            }
        } else if (name == "location" && parent == Role::Track) {
            role = Role::Location;
            m_open.back() = Role::TrackWithLocation; // later locations of this track are not read
            m_entries.push_back({});
            if (m_details) {
                m_tracks[m_depth - 1].entry = m_entries.size();
            }
        } else if (m_details && inTrack) {
            role = detailRole(name, m_tracks[m_depth - 1]);
        }
        m_open.push_back(role);
    }

    void endElement(std::string_view) override {
        const Role role = m_open.back();
        m_open.pop_back();
        if (role == Role::Location) {
            finishLocation();
        } else if (m_details && (role == Role::Track || role == Role::TrackWithLocation)) {
            finishTrack();
        }
    }

    void characters(std::string_view text) override {
        // Most text is the blanks between elements, in no role that keeps text: one comparison for it.
        if (m_open.empty() || m_open.back() < Role::Location) {
            return;
        }
        if (m_open.back() == Role::Location) {
            m_entries.appendToLast(text);
        } else {
            Track& track = m_tracks[m_depth - 1];
            (m_open.back() == Role::Title ? track.title : track.duration).append(text);
        }
    }

private:
    // The roles that keep their text come last.
    enum class Role : unsigned char { Other, TrackList, Track, TrackWithLocation, Location, Title, Duration };

    // What a track holds so far. Tracks nest only in odd files (a trackList inside a track), so a stack.
    struct Track {
        std::size_t entry = 0; // its entry's index + 1, or 0 before its location
        bool titleSeen = false;
        bool durationSeen = false;
        std::string title;
        std::string duration;
    };

    static bool isText(Role role) { return role == Role::Title || role == Role::Duration; }

    // The role of a child of a track for details: its first title and first duration.
    static Role detailRole(std::string_view name, Track& track) {
        if (name == "title" && !track.titleSeen) {
            track.titleSeen = true;
            return Role::Title;
        }
        if (name == "duration" && !track.durationSeen) {
            track.durationSeen = true;
            return Role::Duration;
        }
        return Role::Other;
    }

    void startTrack() {
        if (m_depth == m_tracks.size()) {
            m_tracks.emplace_back();
        }
        Track& track = m_tracks[m_depth++];
        track.entry = 0;
        track.titleSeen = track.durationSeen = false;
        track.title.clear(); // keeps its room for the next track
        track.duration.clear();
    }

    // Gives the track's entry its details, when the track has an entry and it is the last one (a track
    // nested in it may have added a later one: then the outer track's details go).
    void finishTrack() {
        const Track& track = m_tracks[--m_depth];
        if (track.entry == 0 || track.entry != m_entries.size()) {
            return;
        }
        m_entries.setTitleOfLast(trimXmlBlanks(track.title));
        if (const auto milliseconds = parseMilliseconds(track.duration)) {
            m_entries.setDurationOfLast(*milliseconds);
        }
    }

    // The location being read is the last entry: nothing else adds one while it is open.
    void finishLocation() {
        const std::string_view entry = m_entries.back();
        const std::string_view trimmed = trimXmlBlanks(entry);
        m_entries.keepOfLast(static_cast<std::size_t>(trimmed.data() - entry.data()), trimmed.size());
    }

    EntryList& m_entries;
    bool m_details;
    std::vector<Role> m_open;    // the roles of the open elements, innermost last
    std::vector<Track> m_tracks; // for details, the open tracks, innermost at m_depth - 1
    std::size_t m_depth = 0;
};

// The text between the first opening tag in body and the next closing tag after it.
std::optional<std::string_view> textOf(std::string_view body, std::string_view opening,
                                       std::string_view closing) {
    const auto open = body.find(opening);
    if (open == std::string_view::npos) {
        return std::nullopt;
    }
    const auto close = body.find(closing, open + opening.size());
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    return body.substr(open + opening.size(), close - open - opening.size());
}

// The scan of a text that is not well-formed (see parseXspfText).
EntryList scanTracks(std::string_view text, StopCheck& stop, bool details) {
    constexpr std::string_view track = "<track", trackEnd = "</track>";
    EntryList entries;
    std::size_t pos = 0;
    for (auto start = text.find(track); start != std::string_view::npos; start = text.find(track, pos)) {
        if (stop(start + 1 - pos)) {
            break;
        }
        pos = start + 1;
        const std::size_t afterName = start + track.size();
        if (afterName < text.size() && isWordChar(text[afterName])) {
            continue; // "<trackList" and the like
        }
        const auto end = text.find(trackEnd, afterName);
        if (end == std::string_view::npos) {
            break; // no later track can end either
        }
        const std::string_view body = text.substr(afterName, end - afterName);
        if (const auto location = textOf(body, "<location>", "</location>")) {
            entries.push_back(decodeXmlReferences(trimXmlBlanks(*location)));
            const auto title = details ? textOf(body, "<title>", "</title>") : std::nullopt;
            const auto duration = details ? textOf(body, "<duration>", "</duration>") : std::nullopt;
            if (title) {
                entries.setTitleOfLast(decodeXmlReferences(trimXmlBlanks(*title)));
            }
            if (const auto milliseconds = duration ? parseMilliseconds(*duration) : std::nullopt) {
                entries.setDurationOfLast(*milliseconds);
            }
        }
        pos = end + trackEnd.size();
    }
    return entries;
}

EntryList scanTrackLocations(std::string_view text, StopCheck& stop) {
    return scanTracks(text, stop, false);
}

EntryList scanTrackDetails(std::string_view text, StopCheck& stop) {
    return scanTracks(text, stop, true);
}

} // namespace

EntryList parseXspfText(std::string_view text, StopCheck& stop) {
    return readXmlEntries<TrackLocations>(text, stop, scanTrackLocations, false);
}

EntryList parseXspfText(std::string_view text) {
    StopCheck never;
    return parseXspfText(text, never);
}

EntryList parseXspfTextWithDetails(std::string_view text, StopCheck& stop) {
    return readXmlEntries<TrackLocations>(text, stop, scanTrackDetails, true);
}

EntryList parseXspfTextWithDetails(std::string_view text) {
    StopCheck never;
    return parseXspfTextWithDetails(text, never);
}

} // namespace carrytune
