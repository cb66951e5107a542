#include "playlist/m3ureader.h"

#include "playlist/durationtext.h"
#include "text/inifile.h"
#include "text/textfile.h"

namespace carrytune {
namespace {

bool isLineBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view trimLineBlanks(std::string_view line) {
    while (!line.empty() && isLineBlank(line.front())) {
        line.remove_prefix(1);
    }
    while (!line.empty() && isLineBlank(line.back())) {
        line.remove_suffix(1);
    }
    return line;
}

constexpr std::string_view extinf = "#EXTINF:";

bool isExtinf(std::string_view line) {
    return line.size() >= extinf.size() && sameAsciiCaseless(line.substr(0, extinf.size()), extinf);
}

// Gives the last entry the duration and title of an #EXTINF line ("#EXTINF:215 tvg-id=\"a,b\",Title": 215
// seconds, "Title"). The duration ends at the first blank or comma; the title follows the first comma outside
// double quotes (attributes some writers put after the duration may hold commas in quotes).
void addExtinf(EntryList& entries, std::string_view line) {
    const std::string_view rest = line.substr(extinf.size());
    if (const auto milliseconds = parseSeconds(rest.substr(0, rest.find_first_of(", \t\v\f")))) {
        entries.setDurationOfLast(*milliseconds);
    }
    bool quoted = false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '"') {
            quoted = !quoted;
        } else if (rest[i] == ',' && !quoted) {
            entries.setTitleOfLast(trimLineBlanks(rest.substr(i + 1)));
            return;
        }
    }
}

EntryList readM3u(std::string_view text, StopCheck& stop, bool details) {
    EntryList entries;
    std::string_view lastExtinf; // the last #EXTINF line since the last entry
    for (std::size_t start = 0; start < text.size();) {
        const auto [line, next] = lineAt(text, start);
        if (stop(next - start)) {
            break;
        }
        start = next;
        const auto trimmed = trimLineBlanks(line);
        if (trimmed.empty()) {
            continue;
        }
        if (trimmed.front() == '#') {
            if (details && isExtinf(trimmed)) {
                lastExtinf = trimmed;
            }
            continue;
        }
        entries.push_back(trimmed);
        if (!lastExtinf.empty()) {
            addExtinf(entries, lastExtinf);
            lastExtinf = {};
        }
    }
    return entries;
}

} // namespace

EntryList parseM3uText(std::string_view text, StopCheck& stop) {
    return readM3u(text, stop, false);
}

EntryList parseM3uText(std::string_view text) {
    StopCheck never;
    return parseM3uText(text, never);
}

EntryList parseM3uTextWithDetails(std::string_view text, StopCheck& stop) {
    return readM3u(text, stop, true);
}

EntryList parseM3uTextWithDetails(std::string_view text) {
    StopCheck never;
    return parseM3uTextWithDetails(text, never);
}

} // namespace carrytune
