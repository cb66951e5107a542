/*
 * Turns M3U text into entries in one pass: each line is trimmed, then kept unless it is empty or a
 * comment.
 */
#include "playlist/m3ureader.h"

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

} // namespace

EntryList parseM3uText(std::string_view text, StopCheck& stop) {
    EntryList entries;
    for (std::size_t start = 0; start < text.size();) {
        const auto [line, next] = lineAt(text, start);
        // Asked before the line is looked at, so the line that stops the pass adds no entry.
        if (stop(next - start)) {
            break;
        }
        // The "#" test sees the trimmed line, so an indented "  #EXTINF" is skipped too; front()
        // needs the empty test first.
        if (const auto entry = trimLineBlanks(line); !entry.empty() && entry.front() != '#') {
            entries.push_back(entry);
        }
        start = next;
    }
    return entries;
}

EntryList parseM3uText(std::string_view text) {
    StopCheck never;
    return parseM3uText(text, never);
}

} // namespace carrytune
