#include "playlist/xspfreader.h"

#include "playlist/xmlentries.h"
#include "text/xmlrefs.h"
#include "text/xmlscan.h"

#include <vector>

namespace carrytune {
namespace {

// Follows the open elements to find each track's first location and collect its text.
class TrackLocations final : public XmlHandler {
public:
    explicit TrackLocations(EntryList& entries) : m_entries(entries) {}

    void startElement(std::string_view name, const char* const*) override {
        if (!m_open.empty() && m_open.back() == Role::Location) {
            finishLocation(); // the text read is what comes before a child element
            m_open.back() = Role::Other;
        }
        const Role parent = m_open.empty() ? Role::Other : m_open.back();
        Role role = Role::Other;
        if (name == "trackList") {
            role = Role::TrackList;
        } else if (name == "track" && parent == Role::TrackList) {
            role = Role::Track;
        } else if (name == "location" && parent == Role::Track) {
            role = Role::Location;
            m_open.back() = Role::TrackWithLocation; // later locations of this track are not read
            m_entries.push_back({});
        }
        m_open.push_back(role);
    }

    void endElement(std::string_view) override {
        if (m_open.back() == Role::Location) {
            finishLocation();
        }
        m_open.pop_back();
    }

    void characters(std::string_view text) override {
        if (!m_open.empty() && m_open.back() == Role::Location) {
            m_entries.appendToLast(text);
        }
    }

private:
    enum class Role : unsigned char { Other, TrackList, Track, TrackWithLocation, Location };

    // The location being read is the last entry: nothing else adds one while it is open.
    void finishLocation() {
        const std::string_view entry = m_entries.back();
        const std::string_view trimmed = trimXmlBlanks(entry);
        m_entries.keepOfLast(static_cast<std::size_t>(trimmed.data() - entry.data()), trimmed.size());
    }

    EntryList& m_entries;
    std::vector<Role> m_open; // the roles of the open elements, innermost last
};

// The scan of a text that is not well-formed (see parseXspfText).
EntryList scanTrackLocations(std::string_view text, StopCheck& stop) {
    constexpr std::string_view track = "<track", trackEnd = "</track>";
    constexpr std::string_view location = "<location>", locationEnd = "</location>";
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
        if (const auto open = body.find(location); open != std::string_view::npos) {
            if (const auto close = body.find(locationEnd, open + location.size());
                close != std::string_view::npos) {
                const auto inner = body.substr(open + location.size(), close - open - location.size());
                entries.push_back(decodeXmlReferences(trimXmlBlanks(inner)));
            }
        }
        pos = end + trackEnd.size();
    }
    return entries;
}

} // namespace

EntryList parseXspfText(std::string_view text, StopCheck& stop) {
    return readXmlEntries<TrackLocations>(text, stop, scanTrackLocations);
}

EntryList parseXspfText(std::string_view text) {
    StopCheck never;
    return parseXspfText(text, never);
}

} // namespace carrytune
