/*
 * Runs playlists one after another: each is checked, given its target folder and passed to
 * runCopy. One batch holds the options and a single DestinationNames for all its runs, so the runs
 * must follow one another in order. runCopies drives such a batch and gathers the results.
 */
#include "run/severalplaylists.h"

#include "fs/paths.h"
#include "names/stickname.h"
#include "run/destinationnames.h"
#include "run/runstart.h"

#include <cerrno>
#include <sys/stat.h>

namespace carrytune {
namespace {

// The destination of playlist's run: the destination, or its own folder there, made when missing.
Expected<std::string> runDestination(const std::string& playlist, const std::string& destination,
                                     const RunOptions& options) {
    // The checks come first, so that a playlist that can't start leaves no folder behind.
    if (auto start = checkRunStart(playlist, destination); !start) {
        return fail(std::move(start.error()));
    }
    if (!options.folderPerPlaylist) {
        return destination;
    }
    std::string folder = playlistFolder(playlist, destination, options.safeNames);
    // EEXIST is no failure: a second run of the same playlist, or another playlist of the same
    // name, goes into the folder already there.
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        return fail(Failure::system(errno, folder + ": " + Failure::system(errno).text));
    }
    return folder;
}

} // namespace

std::string playlistFolder(const std::string& playlist, const std::string& destination, bool safeNames) {
    const std::string_view file = extractFileName(playlist);
    // "party.pls" has 9 characters and its extension 4, so the first 5 remain: "party".
    std::string name(file.substr(0, file.size() - extractFileExt(file).size()));
    if (safeNames) {
        name = stickSafeName(name);
    } else if (name.empty() || name == "." || name == "..") {
        // Any of these would lead out of a folder of its own: ".." under "/m/usb" is "/m", and an
        // empty name or "." is the destination itself.
        name = "_";
    }
    return destination + (destination.ends_with('/') ? "" : "/") + name;
}

PlaylistBatch::PlaylistBatch(const RunOptions& options, std::size_t playlists)
    : m_options(options), m_names(std::make_unique<DestinationNames>(options, playlists > 1)) {}

// Defined here, where DestinationNames is complete: the header only declares it, and unique_ptr
// can't delete an incomplete type.
PlaylistBatch::~PlaylistBatch() = default;

Expected<RunReport> PlaylistBatch::run(const std::string& playlist, const std::string& destination,
                                       const CopyRunHooks& hooks) {
    auto folder = runDestination(playlist, destination, m_options);
    if (!folder) {
        return fail(std::move(folder.error()));
    }
    return runCopy(playlist, *folder, hooks, m_options, *m_names);
}

std::vector<Expected<RunReport>> runCopies(const std::vector<std::string>& playlists,
                                           const std::string& destination, const CopyRunHooks& hooks,
                                           const RunOptions& options,
                                           const std::function<void(const Failure&)>& cannotStart) {
    PlaylistBatch batch(options, playlists.size());
    std::vector<Expected<RunReport>> reports;
    for (const std::string& playlist : playlists) {
        auto report = batch.run(playlist, destination, hooks);
        if (!report && cannotStart) {
            cannotStart(report.error());
        }
        // Worked out before report is moved from below. A playlist that could not start, or whose
        // run ended as Failed, doesn't hold back the next.
        const bool stopped = report && report->ending != RunReport::Ending::Finished &&
                             report->ending != RunReport::Ending::Failed;
        reports.push_back(std::move(report));
        if (stopped) {
            break;
        }
    }
    return reports;
}

} // namespace carrytune
