#pragma once
// The kinds of playlist the program reads, chosen by the playlist's extension.

#include <optional>
#include <string_view>

namespace carrytune {

enum class PlaylistKind { Pls, Wpl, M3u, Xspf };

// The kind of the playlist at path, by its extension in any case of ASCII letters: ".pls", ".wpl", ".m3u",
// ".m3u8", ".xspf". Nothing for any other extension or none. "Party.M3U8" -> M3u; "a.pls/b" -> nothing.
std::optional<PlaylistKind> playlistKindOf(std::string_view path);

} // namespace carrytune
