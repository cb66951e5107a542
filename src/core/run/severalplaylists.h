#pragma once
// Several playlists in one run, into one destination: each playlist's run in turn (see copyrun.h), its log
// block as a run of its own, ending with its own summary line.
//
// A file two playlists share goes once into each folder it belongs in: with folderPerPlaylist each playlist's
// files go into a folder named after the playlist inside the destination ("party.pls" -> "party/", made when
// missing; cleaned to a name every stick takes with safeNames), and its written playlist into that folder
// beside its files, so its entries are bare names that every device reads. Without it all go into the
// destination itself, where a file an earlier playlist placed is found and not copied again, and a
// different file under a name an earlier playlist's file took is an error, as within one playlist.
// A playlist that can't start is told to cannotStart and the next one runs; a stop ends the batch after the
// run it stopped.

#include "base/failure.h"
#include "run/copyrun.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace carrytune {

class DestinationNames;

// The runs of one batch, one playlist at a time, for a caller that goes through the playlists itself (the
// window's run thread): each run() is one playlist's run as described above.
class PlaylistBatch {
public:
    // A batch of playlists playlists run with options (kept by reference: it must outlive the batch).
    PlaylistBatch(const RunOptions& options, std::size_t playlists);
    ~PlaylistBatch();
    PlaylistBatch(const PlaylistBatch&) = delete;
    PlaylistBatch& operator=(const PlaylistBatch&) = delete;

    // The run of the next playlist into destination (or its folder there); its Failure when it can't start.
    Expected<RunReport> run(const std::string& playlist, const std::string& destination,
                            const CopyRunHooks& hooks);

private:
    const RunOptions& m_options;
    std::unique_ptr<DestinationNames> m_names;
};

// Each playlist's report, in the order given; for one that could not start, its Failure (also told to
// cannotStart, when set, as it happens). Playlists after a stop are not run and have no report.
std::vector<Expected<RunReport>> runCopies(const std::vector<std::string>& playlists,
                                           const std::string& destination, const CopyRunHooks& hooks,
                                           const RunOptions& options,
                                           const std::function<void(const Failure&)>& cannotStart = {});

// The folder of playlist inside destination with folderPerPlaylist: "/m/party.pls" -> destination +
// "/party".
std::string playlistFolder(const std::string& playlist, const std::string& destination, bool safeNames);

} // namespace carrytune
