#pragma once
// The M3U reader, for .m3u and .m3u8 playlists (an HLS stream's manifest included: its segment lines are
// entries like any other).

#include "base/stopcheck.h"
#include "playlist/entrylist.h"

#include <string_view>

namespace carrytune {

// The entries of an M3U playlist's text: every line that, trimmed of blanks (spaces, tabs, vertical tabs and
// form feeds), is not empty and does not start with "#", trimmed so; "#EXTM3U", "#EXTINF" and every other
// directive or comment are skipped. Lines end at CR LF, CR or LF (see lineAt).
// "#EXTM3U\r\n#EXTINF:1,A\r\n  a.mp3 \r\n\r\nb.ogg" -> {"a.mp3", "b.ogg"}.
// stop is told of the bytes gone through; once it stops, the answer is what was found so far.
EntryList parseM3uText(std::string_view text, StopCheck& stop);
EntryList parseM3uText(std::string_view text);

// The same entries with their details: the last #EXTINF:SECONDS,TITLE line since the entry before gives the
// entry its duration (seconds, perhaps with decimals; a negative one is none) and its title (after the first
// comma outside double quotes, trimmed of blanks; none when there is no comma or nothing after it), the
// directive's name in any case. Attributes between duration and comma are skipped.
// "#EXTINF:215 tvg-id=\"x,y\",A - B\na.mp3" -> {"a.mp3", title "A - B", 215000 ms}.
EntryList parseM3uTextWithDetails(std::string_view text, StopCheck& stop);
EntryList parseM3uTextWithDetails(std::string_view text);

} // namespace carrytune
