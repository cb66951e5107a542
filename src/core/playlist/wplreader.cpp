/*
 * Collects the src of media elements in a WPL text in two ways. MediaSources takes them from the
 * XML parser's events, with titles and durations on request; MediaScan searches the raw text of a
 * playlist that is not well-formed and finds sources only. The parse functions hand both to
 * readXmlEntries and differ just in whether details are wanted and whether the caller can stop the
 * work.
 */
#include "playlist/wplreader.h"

#include "playlist/durationtext.h"
#include "playlist/playlistfile.h"
#include "playlist/xmlentries.h"
#include "text/xmlrefs.h"
#include "text/xmlscan.h"

#include <algorithm>
#include <optional>

namespace carrytune {
namespace {

class MediaSources final : public XmlHandler {
public:
    MediaSources(EntryList& entries, bool details) : m_entries(entries), m_details(details) {}

    void startElement(std::string_view name, const char* const* attributes) override {
        if (name != "media") {
            return;
        }
        // The loop moves attributes on, while addDetails must see them from the start: a
        // trackTitle may stand before the src.
        const char* const* const first = attributes;
        // The array holds name and value in turn and ends with a null name, hence steps of two.
        for (; *attributes != nullptr; attributes += 2) {
            if (std::string_view(attributes[0]) == "src") {
                // The entry goes in before its details, because the setters act on the last entry
                // of the list. A media element without a src adds nothing, so its title can't land
                // on the entry before.
                m_entries.push_back(attributes[1]);
                if (m_details) {
                    addDetails(first);
                }
                return;
            }
        }
    }
    void endElement(std::string_view) override {}
    void characters(std::string_view) override {}

private:
    // Gives the last entry the title and duration its media element's attributes hold.
    void addDetails(const char* const* attributes) {
        for (; *attributes != nullptr; attributes += 2) {
            const std::string_view name = attributes[0];
            if (name == "trackTitle") {
                m_entries.setTitleOfLast(attributes[1]);
            } else if (name == "duration") {
                // A duration that can't be parsed leaves the entry without one; the entry itself
                // stays.
                if (const auto milliseconds = parseMilliseconds(attributes[1])) {
                    m_entries.setDurationOfLast(*milliseconds);
                }
            }
        }
    }

    EntryList& m_entries;
    bool m_details;
};

// The scan of a text that is not well-formed (see parseWplText). A candidate is a "src" after a blank;
// whether its value follows does not depend on the "<media" before it, so each candidate is tried once: those
// before triedUpTo failed already.
class MediaScan {
public:
    explicit MediaScan(std::string_view text)
        : m_text(text), m_tagEnd(text, '>'), m_double(text, '"'), m_single(text, '\'') {}

    EntryList run(StopCheck& stop) {
        EntryList entries;
        constexpr std::string_view opening = "<media";
        std::size_t pos = 0;
        for (auto media = m_text.find(opening); media != std::string_view::npos;
             media = m_text.find(opening, pos)) {
            if (stop(media + 1 - pos)) {
                break;
            }
            // Moving just past this "<" lets the search go on after a tag that gives no source.
            pos = media + 1;
            const std::size_t afterName = media + opening.size();
            // The name goes on, as in "<medialist", so this is another element.
            if (afterName < m_text.size() && isWordChar(m_text[afterName])) {
                continue;
            }
            if (const auto value = sourceIn(afterName)) {
                // The value is raw text here, so references are decoded by hand: "a&amp;b.mp3"
                // gives "a&b.mp3".
                entries.push_back(
                    decodeXmlReferences(m_text.substr(value->first, value->second - value->first)));
                // Resumes after the closing quote, so a "<media" inside the value is not taken for
                // a tag. For <media src="a.mp3"> at 0 the value starts at 12, its closing quote is
                // at 17, and pos becomes 18.
                pos = value->second + 1;
            }
        }
        return entries;
    }

private:
    // The first value of a src in the tag from `from` to its first ">": where it starts and its closing
    // quote.
    std::optional<std::pair<std::size_t, std::size_t>> sourceIn(std::size_t from) {
        // A tag that is never closed runs to the end of the text. Only the src has to start before
        // this bound; its value may hold a ">" and end beyond it.
        const std::size_t tagEnd = std::min(m_tagEnd(from), m_text.size());
        // from + 1 leaves room for the blank that must stand before "src", which also keeps src -
        // 1 within the text.
        for (auto src = m_text.find("src", std::max(from + 1, m_triedUpTo));
             src != std::string_view::npos && src < tagEnd; src = m_text.find("src", src + 1)) {
            if (!isBlank(m_text[src - 1])) {
                continue;
            }
            if (const auto value = valueAfter(src + 3)) {
                return value;
            }
        }
        // Raised only after a failure, and never lowered. When many "<media" share one ">", the
        // later ones skip the candidates the first has tried, so the scan doesn't go over them
        // again for each.
        m_triedUpTo = std::max(m_triedUpTo, tagEnd);
        return std::nullopt;
    }

    // Blanks, "=", blanks and a quoted value from at: where the value starts and its closing quote.
    std::optional<std::pair<std::size_t, std::size_t>> valueAfter(std::size_t at) {
        const auto skipBlanks = [&] {
            while (at < m_text.size() && isBlank(m_text[at])) {
                ++at;
            }
        };
        skipBlanks();
        if (at == m_text.size() || m_text[at] != '=') {
            return std::nullopt;
        }
        ++at;
        skipBlanks();
        if (at == m_text.size() || (m_text[at] != '"' && m_text[at] != '\'')) {
            return std::nullopt;
        }
        // Only the same kind of quote closes the value, so "it's.mp3" in double quotes keeps its
        // apostrophe.
        const std::size_t close = (m_text[at] == '"' ? m_double : m_single)(at + 1);
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        return std::pair{at + 1, close};
    }

    std::string_view m_text;
    NextOf m_tagEnd;
    NextOf m_double;
    NextOf m_single;
    std::size_t m_triedUpTo = 0;
};

// A plain function around the class, so that it can be passed to readXmlEntries.
EntryList scanMedia(std::string_view text, StopCheck& stop) {
    return MediaScan(text).run(stop);
}

} // namespace

EntryList parseWplText(std::string_view text, StopCheck& stop) {
    return readXmlEntries<MediaSources>(text, stop, scanMedia, false);
}

EntryList parseWplText(std::string_view text) {
    StopCheck never;
    return parseWplText(text, never);
}

EntryList parseWplTextWithDetails(std::string_view text, StopCheck& stop) {
    return readXmlEntries<MediaSources>(text, stop, scanMedia, true);
}

EntryList parseWplTextWithDetails(std::string_view text) {
    StopCheck never;
    return parseWplTextWithDetails(text, never);
}

bool ReadWplFile(const std::string& FileName, EntryList& List) {
    return readPlaylistInto(parseWplText, FileName, List);
}

} // namespace carrytune
