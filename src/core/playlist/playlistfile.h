#pragma once
// What every playlist reader shares: the file read whole within a size limit, its text decoded (see
// playlistText), then parsed by its kind's parser. readPlaylist also finds the legacy code page a text is
// in (see docs/codepages.md); its entries stay the bytes the playlist wrote.

#include "base/failure.h"
#include "base/stopcheck.h"
#include "playlist/entrylist.h"
#include "playlist/playlistkind.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace carrytune {

// The largest playlist read, 1 GiB. A million entries in the most verbose kind (XSPF with titles and albums,
// or WPL in UTF-16) take well under that, while reading a larger file would take several times its size in
// memory: such a file is no playlist (a disc image, a film given the wrong name) and is refused unread.
constexpr std::uint64_t maxPlaylistSize = std::uint64_t{1} << 30;

// The entries of the playlist open as fd (its fstat in st), read with parse. Fails, with a text a user
// reads, when it is not a regular file, can't be read, is over maxPlaylistSize ("Too large to be a playlist
// (over 1 GiB)"), or when stop, asked every few MiB of reading and parsing, answers true (Kind::Stopped).
Expected<EntryList> readOpenPlaylist(int fd, const struct stat& st, ParseText parse,
                                     const StopRequest& stop = {});

// The same for the playlist at path; a path that names nothing fails with Kind::NoSuchFile.
Expected<EntryList> readPlaylistFile(const std::string& path, ParseText parse, const StopRequest& stop = {});

// A playlist as read.
struct Playlist {
    EntryList entries;    // the bytes the playlist wrote for each entry, in codePage (see entrylist.h)
    std::string codePage; // the legacy code page of its text as iconv names it ("WINDOWS-1251"); empty for
                          // a text in UTF-8 or UTF-16, and for bytes that are text in no code page found
};

// The playlist open as fd (its fstat in st), read as kind. A text with a byte order mark has no code page;
// any other's is the one codePage names when given (a name of UTF-8: none), else the one textCodePage finds.
// A kind read as XML is parsed from its text converted to UTF-8, and its entries are written back in the code
// page; when one holds a character the code page lacks (a character reference), the entries stay in UTF-8 and
// the playlist has no code page. Fails as readOpenPlaylist does, and with CodePage::open's text for a
// codePage iconv can't read.
Expected<Playlist> readPlaylist(int fd, const struct stat& st, const PlaylistKind& kind,
                                std::string_view codePage = {}, const StopRequest& stop = {});

// The contract of ReadPlsFile and ReadWplFile: when FileName names no existing file (see fileExists), answers
// false and leaves List as it was; otherwise List is replaced, with the entries (true) or with nothing when
// the file can't be read (false).
bool readPlaylistInto(ParseText parse, const std::string& FileName, EntryList& List);

} // namespace carrytune
