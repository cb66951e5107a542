#pragma once
// The reader of each kind of playlist, from one table.

#include "base/stopcheck.h"
#include "playlist/entrylist.h"
#include "playlist/playlistfile.h"
#include "playlist/playlistkind.h"

#include <string>

namespace carrytune {

// The parser of a kind's text: parsePlsText, parseWplText, parseM3uText or parseXspfText.
ParseText parserOf(PlaylistKind kind);

// Reads the playlist at path as a playlist of kind (see readPlaylistFile for the answers and the list).
ReadStatus readPlaylist(PlaylistKind kind, const std::string& path, EntryList& list, std::string* reason,
                        const StopRequest& stop = {});

} // namespace carrytune
