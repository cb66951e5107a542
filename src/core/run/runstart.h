#pragma once
// The checks before a run, made once for both programs: the playlist names a file of a kind the program
// reads, the destination is a folder. Each failure comes with the line both programs show (see
// runmessages.h). The playlist is opened and looked at once here; the run reads it through what this holds.
// The destination folder is opened here too and held for the whole run: its path is read once, and the run
// writes into the folder it led to at the start (see destinationMoved).

#include "base/failure.h"
#include "fs/fileid.h"
#include "fs/unique_fd.h"
#include "playlist/playlistkind.h"

#include <string>
#include <sys/stat.h>

namespace carrytune {

struct RunStart {
    std::string playlist;     // as given
    const PlaylistKind* kind; // by its extension
    UniqueFd playlistFile;    // open for reading
    struct stat playlistStat {};
    UniqueFd playlistFolder;    // the folder relative entries are taken from (O_PATH)
    std::string destination;    // as given
    UniqueFd destinationFolder; // open for reading (O_DIRECTORY)
    FileId destinationId;       // its device and inode
};

// Checks, in this order: a playlist is given ("choose a playlist first"), it names something ("no such
// playlist: P") that is not a folder ("is a folder, not a playlist: P"), the destination is a folder
// ("destination is not a folder: D"), the playlist's extension is a kind's ("not a playlist of a kind
// carrytune reads (...): P"). Opening the playlist's folder can fail too ("cannot read playlist: P: REASON").
Expected<RunStart> checkRunStart(const std::string& playlist, const std::string& destination);

// True when the destination's path no longer leads to the folder the run holds open (a volume unmounted
// under it, the folder renamed or removed): one stat of the path.
bool destinationMoved(const RunStart& start);

} // namespace carrytune
