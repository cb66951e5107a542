#pragma once
// The playlist dialog's name filters, made from the core's table of playlist kinds (playlist/playlistkind.h):
// first the kinds the program reads, named together and matched in any case of their extensions' letters,
// then every file. For today's table:
//   "PLS,WPL,M3U,XSPF (*.[pP][lL][sS] *.[wW][pP][lL] *.[mM]3[uU] *.[mM]3[uU]8 *.[xX][sS][pP][fF])"
//   "All files (*)"
// Nothing here fails.

#include <QString>
#include <QStringList>
#include <string_view>

// The name filters, the playlists' first.
QStringList playlistNameFilters();

// The glob for names ending in extension, each ASCII letter in either case: ".m3u8" -> "*.[mM]3[uU]8".
// Other characters stand as they are.
QString anyCaseGlob(std::string_view extension);
