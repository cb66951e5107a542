/*
 * Builds the text of an XSPF playlist in one pass, each track going straight into the answer. An
 * entry is checked before any of its track is appended, so nothing has to be taken back.
 * Percent-escaping turns the other bytes into ASCII, so a location has no case that XML can't
 * carry.
 */
#include "playlist/xspfwriter.h"

#include "text/percent.h"
#include "text/xmlescape.h"

namespace carrytune {
namespace {

// What a location keeps as it is: unreserved characters, the sub-delimiters, "@" and "/".
bool keepInLocation(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return true;
    }
    // "%" is not kept: a file named "a%20b.mp3" is written as "a%2520b.mp3" and decodes to its own
    // name, not to "a b.mp3". "?" and "#" would begin a query or a fragment.
    return std::string_view("/-._~!$&'()*+,;=@").find(c) != std::string_view::npos;
}

// Expects an entry that passed isWritableEntry; it makes no check of its own.
void appendTrack(std::string& text, const EntryList& tracks, std::size_t index) {
    text += "    <track>\n      <location>";
    // Percent-escaped, the location is ASCII whose one character XML escapes is "&".
    for (const char c : percentEscaped(tracks[index], keepInLocation)) {
        if (c == '&') {
            text += "&amp;";
        } else {
            text += c;
        }
    }
    text += "</location>\n";
    // A title is plain text, not a URI, so it is XML-escaped only.
    if (const std::string_view title = tracks.title(index); !title.empty()) {
        text += "      <title>";
        appendXmlEscapedLossy(text, title);
        text += "</title>\n";
    }
    if (const auto milliseconds = tracks.duration(index)) {
        text += "      <duration>" + std::to_string(*milliseconds) + "</duration>\n";
    }
    text += "    </track>\n";
}

} // namespace

WrittenPlaylist writeXspfText(const EntryList& tracks, std::string_view name) {
    WrittenPlaylist written;
    std::string& text = written.text;
    text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- ";
    text += writtenMark;
    text += " -->\n<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">\n  <title>";
    appendXmlEscapedLossy(text, name);
    text += "</title>\n  <trackList>\n";
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (!isWritableEntry(tracks[i])) {
            written.leftOut.push_back(i);
            continue;
        }
        appendTrack(text, tracks, i);
    }
    text += "  </trackList>\n</playlist>\n";
    return written;
}

} // namespace carrytune
