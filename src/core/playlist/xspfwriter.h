#pragma once
// The XSPF writer.

#include "playlist/entrylist.h"
#include "playlist/writtenplaylist.h"

#include <string_view>

namespace carrytune {

// An XSPF playlist of version 1 of tracks, lines ending in LF: the XML declaration, the mark, then playlist
// (its title name), trackList and one track per entry, with its location, title (when it has one) and
// duration (milliseconds, when it has one). The location is the entry as it is to be written ("/" between
// folders) as a relative URI reference: every byte but ASCII letters, digits, "/" and -._~!$&'()*+,;=@
// percent-escaped ("%20" for a space, each byte of a non-ASCII character, ":" so that no first folder reads
// as a scheme), then XML-escaped, so it reads back percent-decoded as the lookup reads it. A title or name
// XML can't carry has those characters replaced by U+FFFD. Only unwritable entries are left out (see
// isWritableEntry).
// {"Sigur Rós/01 a b.mp3"} -> "...<location>Sigur%20R%C3%B3s/01%20a%20b.mp3</location>...".
WrittenPlaylist writeXspfText(const EntryList& tracks, std::string_view name);

} // namespace carrytune
