#pragma once
// The WPL writer.

#include "playlist/entrylist.h"
#include "playlist/writtenplaylist.h"

#include <string_view>

namespace carrytune {

// A WPL playlist of tracks as Windows Media Player lays one out, lines ending in CR LF: "<?wpl
// version=\"1.0\"?>", the mark, then smil, head (a Generator and an ItemCount meta, the title name), body,
// seq and one media element per entry, its src the entry as it is to be written ("/" between folders),
// with trackTitle and duration (milliseconds) attributes when the entry has them, as later players write
// them. Texts are XML-escaped (see xmlescape.h); a title or name XML can't carry has those characters
// replaced by U+FFFD, while an entry XML can't carry (bytes that are not UTF-8, control characters) is left
// out, as is any unwritable entry (see isWritableEntry). parseWplTextWithDetails gives every other entry
// back.
// {"R&B.mp3"}, "party" -> "...<title>party</title>...<media src=\"R&amp;B.mp3\"/>...".
WrittenPlaylist writeWplText(const EntryList& tracks, std::string_view name);

} // namespace carrytune
