/*
 * Builds the text of a WPL playlist in memory. The media elements are collected in a string of
 * their own first, because the head that stands before them states their number. An entry that
 * gives no element is noted by its index, and the others keep their order.
 */
#include "playlist/wplwriter.h"

#include "text/xmlescape.h"

namespace carrytune {
namespace {

constexpr std::string_view lineEnd = "\r\n";

// Appends the media element of the entry at index; false, with text as it was, when XML can't carry it.
bool appendMedia(std::string& text, const EntryList& tracks, std::size_t index) {
    // The element's opening is appended before the entry is checked, so a refusal cuts the text
    // back to this length; otherwise half an element would stay in the playlist.
    const std::size_t before = text.size();
    text += "            <media src=\"";
    if (!isWritableEntry(tracks[index]) || !appendXmlEscaped(text, tracks[index])) {
        text.resize(before);
        return false;
    }
    text += '"';
    if (const std::string_view title = tracks.title(index); !title.empty()) {
        text += " trackTitle=\"";
        appendXmlEscapedLossy(text, title);
        text += '"';
    }
    if (const auto milliseconds = tracks.duration(index)) {
        text += " duration=\"" + std::to_string(*milliseconds) + "\"";
    }
    text += "/>";
    text += lineEnd;
    return true;
}

} // namespace

WrittenPlaylist writeWplText(const EntryList& tracks, std::string_view name) {
    WrittenPlaylist written;
    std::string media;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (!appendMedia(media, tracks, i)) {
            written.leftOut.push_back(i);
        }
    }
    // Each refused index is noted once, so five tracks with two refused give an ItemCount of 3.
    const std::size_t count = tracks.size() - written.leftOut.size();
    std::string& text = written.text;
    text.reserve(media.size() + 512);
    text += "<?wpl version=\"1.0\"?>";
    text += lineEnd;
    // The mark stands on the second line, before the name: however long the name is, it can't push
    // the mark out of the 1024 bytes that isWrittenByCarrytune searches.
    text += "<!-- ";
    text += writtenMark;
    text += " -->";
    text += lineEnd;
    text += "<smil>\r\n    <head>\r\n        <meta name=\"Generator\" content=\"Carrytune\"/>\r\n";
    text += "        <meta name=\"ItemCount\" content=\"" + std::to_string(count) + "\"/>\r\n";
    text += "        <title>";
    appendXmlEscapedLossy(text, name);
    text += "</title>\r\n    </head>\r\n    <body>\r\n        <seq>\r\n";
    text += media;
    text += "        </seq>\r\n    </body>\r\n</smil>\r\n";
    return written;
}

} // namespace carrytune
