#pragma once
// What every playlist reader shares: the file read whole within a size limit, its text decoded (see
// playlistText), then parsed by its kind's parser.

#include "base/failure.h"
#include "base/stopcheck.h"
#include "playlist/entrylist.h"
#include "playlist/playlistkind.h"

#include <cstdint>
#include <string>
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

// The contract of ReadPlsFile and ReadWplFile: when FileName names no existing file (see fileExists), answers
// false and leaves List as it was; otherwise List is replaced, with the entries (true) or with nothing when
// the file can't be read (false).
bool readPlaylistInto(ParseText parse, const std::string& FileName, EntryList& List);

} // namespace carrytune
