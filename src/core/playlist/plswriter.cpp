/*
 * Builds the PLS text in one pass: section header and mark, the keys of each written entry, then
 * the closing count and version. One counter numbers the File, Title and Length keys alike, which
 * is how the reader joins them again. A refused entry only adds its index to leftOut.
 */
#include "playlist/plswriter.h"

#include "playlist/durationtext.h"

#include <algorithm>

namespace carrytune {
namespace {

constexpr std::string_view lineEnd = "\r\n";

bool isLineBreak(char c) {
    return c == '\r' || c == '\n';
}

bool isIniBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isQuote(char c) {
    return c == '"' || c == '\'';
}

// Appends "key=value" and a line end, value quoted when reading would otherwise change it.
void appendKey(std::string& text, std::string_view key, std::size_t number, std::string_view value) {
    text += key;
    text += std::to_string(number);
    text += '=';
    // value must not be empty, as its ends are read. A value already in quotes gains an outer
    // pair, so that unquoting takes off only that one; a lone quote character is no pair and stays
    // bare.
    const bool quoted = isIniBlank(value.front()) || isIniBlank(value.back()) ||
                        (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front());
    if (quoted) {
        text += '"';
    }
    text += value;
    if (quoted) {
        text += '"';
    }
    text += lineEnd;
}

} // namespace

WrittenPlaylist writePlsText(const EntryList& tracks, std::string_view) {
    WrittenPlaylist written;
    std::string& text = written.text;
    text += "[playlist]";
    text += lineEnd;
    text += "; ";
    text += writtenMark;
    text += lineEnd;
    std::size_t number = 0;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const std::string_view entry = tracks[i];
        if (!isWritableEntry(entry) || std::any_of(entry.begin(), entry.end(), isLineBreak)) {
            written.leftOut.push_back(i);
            continue;
        }
        // Counted only here, so left-out entries leave no gap: of three tracks with the second
        // refused, the others become File1 and File2.
        appendKey(text, "File", ++number, entry);
        if (const std::string_view title = tracks.title(i); !title.empty()) {
            std::string oneLine(title);
            std::replace_if(oneLine.begin(), oneLine.end(), isLineBreak, ' ');
            appendKey(text, "Title", number, oneLine);
        }
        if (const auto milliseconds = tracks.duration(i)) {
            appendKey(text, "Length", number, wholeSecondsText(*milliseconds));
        }
    }
    text += "NumberOfEntries=" + std::to_string(number);
    text += lineEnd;
    text += "Version=2";
    text += lineEnd;
    return written;
}

} // namespace carrytune
