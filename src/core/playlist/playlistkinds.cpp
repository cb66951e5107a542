// The table of playlist kinds (see playlistkind.h): one row per kind.

#include "playlist/m3ureader.h"
#include "playlist/m3uwriter.h"
#include "playlist/playlistkind.h"
#include "playlist/plsreader.h"
#include "playlist/plswriter.h"
#include "playlist/wplreader.h"
#include "playlist/wplwriter.h"
#include "playlist/xspfreader.h"
#include "playlist/xspfwriter.h"

#include <array>

namespace carrytune {
namespace {

// The table's rows hold spans over these arrays, not copies, so the arrays must have static
// storage and stand before the table.
constexpr std::array<std::string_view, 1> plsExtensions{".pls"};
constexpr std::array<std::string_view, 1> wplExtensions{".wpl"};
constexpr std::array<std::string_view, 2> m3uExtensions{".m3u", ".m3u8"};
constexpr std::array<std::string_view, 1> xspfExtensions{".xspf"};

// Row order is the order users see. Values are matched to PlaylistKind's fields by position, and
// the ParseText fields pick the overload of each parser that takes a StopCheck.
constexpr PlaylistKind kinds[] = {
    {"PLS", plsExtensions, parsePlsText, EntrySpelling::Paths,
     "an INI-style text: the keys File1, File2, ... of its [playlist] section, in number order",
     "audio/x-scpls;", parsePlsTextWithDetails, writePlsText, false},
    {"WPL", wplExtensions, parseWplText, EntrySpelling::Paths,
     "an XML playlist: the src of each <media> element", "application/vnd.ms-wpl;", parseWplTextWithDetails,
     writeWplText, true},
    {"M3U", m3uExtensions, parseM3uText, EntrySpelling::UriReferences,
     "one entry per line; lines that start with \"#\" are comments",
     "audio/x-mpegurl;application/vnd.apple.mpegurl;", parseM3uTextWithDetails, writeM3uText, false},
    {"XSPF", xspfExtensions, parseXspfText, EntrySpelling::UriReferences,
     "an XML playlist: the location of each track", "application/xspf+xml;", parseXspfTextWithDetails,
     writeXspfText, true},
};

} // namespace

std::span<const PlaylistKind> playlistKinds() {
    // The span views the static table without copying it, so it and pointers to its rows stay
    // valid for the whole run.
    return kinds;
}

} // namespace carrytune
