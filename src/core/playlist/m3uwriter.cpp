/*
 * Builds the M3U text in one pass: the header lines, then each entry's optional #EXTINF line
 * directly followed by its own line. That order matters, since the reader gives the details to the
 * next entry line. An entry refused by isWritableEntry adds nothing to the text, only its index to
 * leftOut.
 */
#include "playlist/m3uwriter.h"

#include "playlist/durationtext.h"
#include "text/percent.h"

#include <algorithm>

namespace carrytune {
namespace {

constexpr std::string_view lineEnd = "\r\n";

// The blanks the reader trims off a line.
bool isLineBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

bool isLineBreak(char c) {
    return c == '\r' || c == '\n';
}

// What a URI reference written for an entry keeps as it is: all but controls, blanks, "%" and "#".
bool keepInReference(char c) {
    // char may be signed; without the cast, UTF-8 bytes from 0x80 up could be negative and would
    // then be escaped.
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte != 0x7F && c != '%' && c != '#';
}

// The line that gives entry back (see writeM3uText).
std::string entryLine(std::string_view entry) {
    // This test comes first because "./" can't protect a line's end: "#a " becomes "%23a%20", both
    // ends escaped. entry must not be empty, as its ends are read.
    if (std::any_of(entry.begin(), entry.end(), isLineBreak) || isLineBlank(entry.back())) {
        return percentEscaped(entry, keepInReference);
    }
    if (entry.front() == '#' || isLineBlank(entry.front())) {
        return "./" + std::string(entry);
    }
    return std::string(entry);
}

void appendExtinf(std::string& text, const EntryList& tracks, std::size_t index) {
    const std::string_view title = tracks.title(index);
    const auto milliseconds = tracks.duration(index);
    if (title.empty() && !milliseconds) {
        return;
    }
    text += "#EXTINF:";
    text += milliseconds ? wholeSecondsText(*milliseconds) : "-1";
    text += ',';
    const std::size_t titleStart = text.size();
    text += title;
    // Starts at the title, so earlier line ends survive; a break left in "A\nB" would make "B" an
    // entry line.
    std::replace_if(text.begin() + static_cast<std::ptrdiff_t>(titleStart), text.end(), isLineBreak, ' ');
    text += lineEnd;
}

} // namespace

WrittenPlaylist writeM3uText(const EntryList& tracks, std::string_view) {
    WrittenPlaylist written;
    std::string& text = written.text;
    text += "#EXTM3U";
    text += lineEnd;
    text += "# ";
    text += writtenMark;
    text += lineEnd;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (!isWritableEntry(tracks[i])) {
            written.leftOut.push_back(i);
            continue;
        }
        appendExtinf(text, tracks, i);
        text += entryLine(tracks[i]);
        text += lineEnd;
    }
    return written;
}

} // namespace carrytune
