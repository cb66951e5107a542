#include "playlist/playlistkind.h"

#include "fs/paths.h"

#include <array>
#include <string>
#include <utility>

namespace carrytune {

std::optional<PlaylistKind> playlistKindOf(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, PlaylistKind>, 5> byExtension{{
        {".pls", PlaylistKind::Pls},
        {".wpl", PlaylistKind::Wpl},
        {".m3u", PlaylistKind::M3u},
        {".m3u8", PlaylistKind::M3u},
        {".xspf", PlaylistKind::Xspf},
    }};
    const std::string extension = lowerCase(extractFileExt(path));
    for (const auto& [known, kind] : byExtension) {
        if (extension == known) {
            return kind;
        }
    }
    return std::nullopt;
}

} // namespace carrytune
