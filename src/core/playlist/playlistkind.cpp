/*
 * Answers questions about playlist kinds from the rows of playlistKinds(): which kind a path's
 * extension belongs to, and how the kinds read in a message.
 */
#include "playlist/playlistkind.h"

#include "fs/paths.h"

namespace carrytune {

const PlaylistKind* playlistKindOf(std::string_view path) {
    const std::string extension = lowerCase(extractFileExt(path));
    for (const PlaylistKind& kind : playlistKinds()) {
        for (const std::string_view known : kind.extensions) {
            if (extension == known) {
                // The loop variable is a reference, so this points at the table's own row, not at
                // a copy that ends with the loop.
                return &kind;
            }
        }
    }
    return nullptr;
}

std::string playlistExtensionList() {
    std::string list;
    for (const PlaylistKind& kind : playlistKinds()) {
        for (const std::string_view extension : kind.extensions) {
            list += (list.empty() ? "" : ", ") + std::string(extension);
        }
    }
    return list;
}

std::string playlistKindList() {
    std::string list;
    const auto kinds = playlistKinds();
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        // With four kinds the separators are "", ", ", ", " and " or "; with two, the second is
        // also the last and gets " or ".
        list += i == 0 ? "" : i + 1 == kinds.size() ? " or " : ", ";
        list += std::string(kinds[i].name) + " (";
        for (std::size_t e = 0; e < kinds[i].extensions.size(); ++e) {
            list += (e == 0 ? "" : ", ") + std::string(kinds[i].extensions[e]);
        }
        list += ")";
    }
    return list;
}

} // namespace carrytune
