#pragma once
// The M3U writer, for .m3u8 (and .m3u) playlists.

#include "playlist/entrylist.h"
#include "playlist/writtenplaylist.h"

#include <string_view>

namespace carrytune {

// An extended M3U playlist of tracks, each entry a path as it is to be written ("/" between folders), lines
// ending in CR LF: "#EXTM3U", the mark, then for each entry an "#EXTINF:SECONDS,TITLE" line when it has a
// title or a duration (whole seconds, rounded; -1 for none; a line break in a title becomes a space), then
// its line. Bytes are written as they are (UTF-8 for .m3u8). So that parseM3uText gives each entry back, one
// that its line would lose is written otherwise: one that starts with "#" or a blank as "./" and itself; one
// that holds a line break or ends with a blank as a URI reference, percent-escaped ("%", "#", controls and
// blanks as %XX), which the lookup tries percent-decoded. Only unwritable entries are left out (see
// isWritableEntry). name is not written.
// {"a.mp3" (title "A", 215000 ms), "#1.mp3"} ->
// "#EXTM3U\r\n# Written by Carrytune, ...\r\n#EXTINF:215,A\r\na.mp3\r\n./#1.mp3\r\n".
WrittenPlaylist writeM3uText(const EntryList& tracks, std::string_view name);

} // namespace carrytune
