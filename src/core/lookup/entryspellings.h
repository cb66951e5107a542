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
// have no other spelling here. An entry holding a NUL byte means nothing (no path can hold one), and a
// spelling that decodes to one is left out.
// "Music\a.mp3" -> {"Music\a.mp3", "Music/a.mp3"}; "file:///srv/My%20Song.mp3" -> {..., "/srv/My Song.mp3"}.
//
// An entry on a Windows drive or network share names a path below that drive or share (driveRelativePaths),
// which the resolver looks for above the playlist's folder once every spelling here has named nothing.

#include "playlist/playlistkind.h"

#include <string>
#include <string_view>
#include <vector>

namespace carrytune {

// The paths entry may mean, in the order they are tried, the entry as written first; none when it holds a NUL
// byte.
std::vector<std::string> entrySpellings(std::string_view entry, EntrySpelling rule);

// True when the entry is read percent-decoded: a URL (file:, http://, ...), or an entry holding %XX escapes
// of a kind whose entries are URI references.
bool readsPercentDecoded(std::string_view entry, EntrySpelling rule);

// The paths below the Windows drive or network share an entry names, in the order they are tried: the part
// after "X:\", "X:/", "file:///X:/" (also "X|", file://localhost/ and file:/), "\\host\share\" or
// "file://host/share/" (also file:////host/share/), every "\" read as "/", empty and "." parts dropped and
// ".." taken within the path (never above its top); URL forms percent-decoded, and for kinds whose entries
// are URI references an entry holding %XX escapes also percent-decoded, after its form as written. None for
// any other entry (an absolute POSIX path included), for one that names no file below the drive or share
// ("C:\", "\\server\share", "C:\Music\") and for one holding a NUL byte.
// "E:\Muzika\a.mp3" -> {"Muzika/a.mp3"}; "\\nas\music\Classical\b.mp3" -> {"Classical/b.mp3"};
// "file:///C:/My%20Music/c.mp3" -> {"My Music/c.mp3"}; "/media/E/a.mp3" -> {}.
std::vector<std::string> driveRelativePaths(std::string_view entry, EntrySpelling rule);

} // namespace carrytune
