#pragma once
// What every playlist reader shares: the file read whole within a size limit, its text decoded, then parsed.

#include "base/stopcheck.h"
#include "playlist/entrylist.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace carrytune {

// The largest playlist read, 1 GiB. A million entries in the most verbose kind (XSPF with titles and albums,
// or WPL in UTF-16) take well under that, while reading a larger file would take several times its size in
// memory: such a file is no playlist (a disc image, a film given the wrong name) and is refused unread.
constexpr std::uint64_t maxPlaylistSize = std::uint64_t{1} << 30;

// The reason given for a file over maxPlaylistSize.
inline constexpr const char* tooLargeReason = "Too large to be a playlist (over 1 GiB)";

// The reason given when a stop ended the reading.
inline constexpr const char* stoppedReason = "Stopped";

enum class ReadStatus {
    Read,       // the list holds the playlist's entries, possibly none
    NoSuchFile, // fileName names no existing file; the list is left as it was
    Unreadable, // not a regular file, an I/O error, too large; the list is empty
    Stopped,    // the stop request answered true during the reading; the list is empty
};

// Turns a playlist's text (see playlistText) into its entries. stop is told of the work done; once it has
// stopped, the parser may end early with what it has, which the caller then drops.
using ParseText = EntryList (*)(std::string_view text, StopCheck& stop);

// Reads the playlist at fileName with parse. When fileName names no existing file (see fileExists), answers
// NoSuchFile and leaves list as it was. Otherwise list is replaced: with the entries on Read, empty on any
// other answer. On Unreadable *reason, when given, says why ("Not a regular file", tooLargeReason); on
// Stopped it is stoppedReason. stop, when given, is asked every few MiB of reading and parsing.
ReadStatus readPlaylistFile(const std::string& fileName, EntryList& list, ParseText parse,
                            std::string* reason, const StopRequest& stop = {});

} // namespace carrytune
