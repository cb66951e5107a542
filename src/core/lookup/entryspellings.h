#pragma once
// The paths a playlist entry may mean, by the ways playlists write a path: pure rules on the entry's bytes,
// nothing looked up. See docs/resolution.md for the order and why.
//
// The entry as written comes first. Then, in this order:
//   1. a file: URL (file:///p, file://localhost/p or file:/p, scheme and host in any case): the path p,
//      percent-decoded. A URL with another host, or one naming a drive (file:///C:/...), means nothing more;
//   2. for kinds whose entries are URI references (EntrySpelling::UriReferences), an entry holding %XX
//   escapes:
//      the entry percent-decoded;
//   3. a relative entry holding "\": with every "\" read as "/" (the decoded entry of 2 first, then the entry
//      as written).
// A drive-letter path (C:\..., c:/...), a UNC path (\\server\...) and any other URL (http://, rtsp://, ...)
// mean only themselves. An entry holding a NUL byte means nothing (no path can hold one), and a spelling that
// decodes to one is left out.
// "Music\a.mp3" -> {"Music\a.mp3", "Music/a.mp3"}; "file:///srv/My%20Song.mp3" -> {..., "/srv/My Song.mp3"}.

#include "playlist/playlistkind.h"

#include <string>
#include <string_view>
#include <vector>

namespace carrytune {

// The paths entry may mean, in the order they are tried, the entry as written first; none when it holds a NUL
// byte.
std::vector<std::string> entrySpellings(std::string_view entry, EntrySpelling rule);

} // namespace carrytune
