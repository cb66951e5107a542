#pragma once
// The name each entry's file gets in a destination folder, as a run's options ask, and the files the runs
// of one batch (several playlists, see severalplaylists.h) placed there.
//
// Without options a file keeps its own name. With safeNames the name is cleaned to one every stick takes
// (see stickname.h) and two different files that clean to one name are told apart with " (2)" (see
// uniquenames.h); with number its position in the playlist goes before it ("01 - a.mp3", see
// numberedname.h), cut to fit a stick with safeNames. A file placed in a folder keeps the name it got there
// first, whichever entry or playlist of the batch names it again, so one file is copied once per folder.
// Names depend only on the order of asking: the same playlists again give the same names. Nothing fails.

#include "fs/fileid.h"
#include "names/uniquenames.h"
#include "run/runoptions.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace carrytune {

class DestinationNames {
public:
    // batch: the runs of several playlists share this, so files are remembered across them.
    DestinationNames(const RunOptions& options, bool batch)
        : m_safeNames(options.safeNames), m_number(options.number), m_batch(batch) {}

    // True when names depend on which file an entry names: the run then identifies each entry's file and
    // tells this of each file placed. False (no options, one playlist): every file keeps its own name and
    // nothing is remembered.
    bool active() const { return m_safeNames || m_number || m_batch; }

    // Starts the next playlist, of count entries.
    void startPlaylist(std::size_t count) { m_count = count; }

    // The name the file named ownName (file: its identity, when known) of the entry at index gets in the
    // folder. (index 2 of 12, "a:b.mp3", safe names and numbers) -> "03 - a_b.mp3".
    std::string nameFor(const FileId& folder, const std::optional<FileId>& file, std::size_t index,
                        std::string_view ownName);

    // Records that file is in folder under name, for entry (copied there, or found there).
    void placed(const FileId& folder, const FileId& file, const std::string& name, std::string_view entry);

    // The entry of an earlier playlist of the batch whose file, different from file, this batch placed in
    // folder under name; nullptr when there is none.
    const std::string* placedForOther(const FileId& folder, const std::string& name,
                                      const FileId& file) const;

    // The name the playlist written for a run gets in folder: name, or, when an earlier run of the batch
    // wrote one of that name there, name with " (2)" (" (3)", ...) before its extension, so that neither
    // replaces the other.
    std::string playlistName(const FileId& folder, const std::string& name);

private:
    struct Folder {
        UniqueNames unique;                                         // with safeNames
        std::unordered_map<FileId, std::string, FileIdHash> nameOf; // name each placed file got
        // With batch: by name as a stick compares it (see stickcase.h), the file placed and its entry.
        std::unordered_map<std::string, std::pair<FileId, std::string>> holders;
        std::unordered_map<std::string, bool> playlists; // written playlists' names, as a stick compares them
    };

    bool m_safeNames;
    bool m_number;
    bool m_batch;
    std::size_t m_count = 0;
    std::unordered_map<FileId, Folder, FileIdHash> m_folders;
};

} // namespace carrytune
