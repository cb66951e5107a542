#pragma once
// The reader of each kind of playlist, from one table.

#include "entrylist.h"
#include "playlistfile.h"
#include "playlistkind.h"
#include "stopcheck.h"

#include <string>

namespace carrytune {

// The parser of a kind's text: parsePlsText, parseWplText, parseM3uText or parseXspfText.
ParseText parserOf(PlaylistKind kind);

// Reads the playlist at path as a playlist of kind (see readPlaylistFile for the answers and the list).
ReadStatus readPlaylist(PlaylistKind kind, const std::string& path, EntryList& list, std::string* reason,
                        const StopRequest& stop = {});

} // namespace carrytune
