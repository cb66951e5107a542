#pragma once
// An entry as the log shows it: as a user reads it, not as bytes. Both programs show every entry through
// this, so that an "Err: " line of a playlist in CP1251, or of a percent-escaped URL, is not mojibake.
//
// The entry is read in the playlist's code page when it has one; then, when it is a URL or a URI reference
// holding %XX escapes (see readsPercentDecoded), percent-decoded, if that gives UTF-8 text or text in the
// code page. An entry that is no text in its code page is shown as written. Control characters are left for
// the log to escape (see run/logtext.h).
// "Music%20Box/%D0%9A%D0%B8.mp3" (M3U) -> "Music Box/Ки.mp3"; "\xCA\xE8\xED\xEE.mp3" (CP1251) -> "Кино.mp3";
// "My%20Song.mp3" (PLS, a path) -> "My%20Song.mp3".

#include "playlist/playlistkind.h"
#include "text/codepage.h"

#include <string>
#include <string_view>

namespace carrytune {

// entry, of a kind whose entries are spelled so, of a playlist in codePage (nullptr: none), as shown.
std::string displayedEntry(std::string_view entry, EntrySpelling rule, const CodePage* codePage);

} // namespace carrytune
