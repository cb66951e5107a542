#pragma once
// The playlist a run writes into its destination after its copies (RunOptions::writePlaylist): named after
// the source ("party.pls" -> "party.m3u8", or "party.pls" in the source's own kind), listing in the source's
// order each entry whose file is in the destination now, by its name there, with the titles and durations
// the source gave. Entries named twice are listed twice; entries whose file is not there are left out.
//
// It is written like every copy: a temporary file, its data on the device, then published under its name,
// never partial. A file of
// that name already there is replaced (atomically, by a rename over it) only when it carries the mark of a
// playlist this program wrote (see writtenplaylist.h); anything else there is left untouched and the
// writing fails with a text that says so. See docs/playlistwriting.md.

#include "base/failure.h"
#include "playlist/entrylist.h"
#include "playlist/playlistkind.h"
#include "playlist/writtenplaylist.h"
#include "run/runoptions.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace carrytune {

// The names a run's entries got in the destination, by entry; kept only while wanted.
class PlacedEntries {
public:
    // Starts over for a list of count entries; wanted false keeps nothing.
    void reset(std::size_t count, bool wanted) {
        m_names.assign(wanted ? count : 0, std::string());
        m_wanted = wanted;
    }
    // The file of the entry at index is in the destination under name.
    void placed(std::size_t index, const std::string& name) {
        if (m_wanted) {
            m_names[index] = name;
        }
    }
    // Each entry's name there; empty for one whose file is not there.
    const std::vector<std::string>& names() const { return m_names; }

private:
    std::vector<std::string> m_names;
    bool m_wanted = false;
};

// The kind a playlist read as source is written in.
const PlaylistKind& writtenKind(const PlaylistKind& source, PlaylistWriting writing);

// The name of the playlist written for source (a path): its name with the written kind's extension, or its
// own with Same; cleaned to one every stick takes with safeNames. ("/m/party.pls", M3u8) -> "party.m3u8".
std::string writtenPlaylistName(std::string_view source, PlaylistWriting writing, bool safeNames);

// The written playlist's text: each entry of list that has a name in names, by that name (with list's
// details), in kind, titled title. leftOut holds indexes into list.
WrittenPlaylist writtenPlaylistText(const EntryList& list, const std::vector<std::string>& names,
                                    const PlaylistKind& kind, std::string_view title);

// Puts text into the folder dir (a descriptor) as name, as described above. Fails with the reason for the
// log when a file there is not one this program wrote, or with the system's error; nothing of the new text
// remains then.
Expected<void> publishPlaylist(int dir, const std::string& name, std::string_view text);

} // namespace carrytune
