/*
 * Reads a playlist of a known kind by looking up its parser in a table and passing that to
 * readPlaylistFile.
 */
#include "playlist/playlistreader.h"

#include "playlist/m3ureader.h"
#include "playlist/plsreader.h"
#include "playlist/wplreader.h"
#include "playlist/xspfreader.h"

#include <array>
#include <utility>

namespace carrytune {

ParseText parserOf(PlaylistKind kind) {
    // The size must match the rows: a larger number would still compile and add rows with a null
    // parser, which the search below could return.
    static constexpr std::array<std::pair<PlaylistKind, ParseText>, 4> parsers{{
        {PlaylistKind::Pls, parsePlsText},
        {PlaylistKind::Wpl, parseWplText},
        {PlaylistKind::M3u, parseM3uText},
        {PlaylistKind::Xspf, parseXspfText},
    }};
    for (const auto& [known, parse] : parsers) {
        if (known == kind) {
            return parse;
        }
    }
    return nullptr; // every kind is in the table
}

ReadStatus readPlaylist(PlaylistKind kind, const std::string& path, EntryList& list, std::string* reason,
                        const StopRequest& stop) {
    return readPlaylistFile(path, list, parserOf(kind), reason, stop);
}

} // namespace carrytune
