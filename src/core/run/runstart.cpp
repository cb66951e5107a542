/*
 * Checks a playlist and a destination before a run and gathers what the run needs in a RunStart:
 * open descriptors for the playlist, its folder and the destination, and the destination's
 * identity. The first check that fails decides the one Failure returned, so the order of the
 * checks is also the order in which problems are reported. destinationMoved later compares the
 * path with the identity stored here, to tell whether it still leads to the same folder.
 */
#include "run/runstart.h"

#include "fs/paths.h"
#include "fs/syscalls.h"
#include "run/runmessages.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace carrytune {
namespace {

Failure cannotStart(Failure::Kind kind, std::string text, int error = 0) {
    return Failure::of(kind, std::move(text), error);
}

// Opens the destination folder; false when it is none.
bool openDestination(RunStart& start) {
    start.destinationFolder.reset(
        sys::openat(AT_FDCWD, start.destination.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (!start.destinationFolder || sys::fstat(start.destinationFolder.get(), &st) != 0) {
        start.destinationFolder.reset();
        return false;
    }
    // Taken from the open descriptor and not from the path, so it identifies the very folder held
    // open.
    start.destinationId = {st.st_dev, st.st_ino};
    return true;
}

} // namespace

Expected<RunStart> checkRunStart(const std::string& playlist, const std::string& destination) {
    if (playlist.empty()) {
        return fail(cannotStart(Failure::Kind::NoSuchFile, messages::noPlaylistChosen()));
    }
    // The values are positional and must follow the order of RunStart's fields. The kind may be
    // null here, which is tested only further down.
    RunStart start{playlist, playlistKindOf(playlist), {}, {}, {}, destination, {}, {}};
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer; reading then refuses it.
    start.playlistFile.reset(
        sys::openat(AT_FDCWD, playlist.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    int openError = 0;
    if (!start.playlistFile || sys::fstat(start.playlistFile.get(), &start.playlistStat) != 0) {
        // Kept at once, because the calls that follow can overwrite errno before it is reported.
        openError = errno;
    }
    if (openError == ENOENT || openError == ENOTDIR || openError == ENAMETOOLONG) {
        return fail(cannotStart(Failure::Kind::NoSuchFile, messages::noSuchPlaylist(playlist), openError));
    }
    // A folder opens read-only without an error, so only its mode gives it away, and playlistStat
    // is filled only when openError is 0.
    if (openError == 0 && S_ISDIR(start.playlistStat.st_mode)) {
        return fail(cannotStart(Failure::Kind::NoSuchFile, messages::playlistIsAFolder(playlist)));
    }
    // Comes before the tests of kind and of the remaining open errors, so a bad destination is
    // reported ahead of those.
    if (!openDestination(start)) {
        const int error = errno;
        if (directoryExists(destination)) { // a folder, but not to be opened (no access)
            return fail(
                Failure::system(error, messages::unreadableDestination(destination, std::strerror(error))));
        }
        return fail(cannotStart(Failure::Kind::NotAFolder, messages::destinationNotAFolder(destination)));
    }
    if (start.kind == nullptr) {
        return fail(cannotStart(Failure::Kind::UnknownKind, messages::unknownKind(playlist)));
    }
    if (openError != 0) { // there, but not to be opened (no access, a loop of links)
        return fail(
            Failure::system(openError, messages::unreadablePlaylist(playlist, std::strerror(openError))));
    }
    // Relative entries mean the playlist's own folder, not the working directory.
    const std::string folder = extractFileDir(playlist);
    // O_PATH gives a descriptor that serves as a starting point for relative lookups without
    // needing read permission on the folder.
    start.playlistFolder.reset(sys::openat(AT_FDCWD, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!start.playlistFolder) {
        const int error = errno;
        return fail(Failure::system(error, messages::unreadablePlaylist(playlist, std::strerror(error))));
    }
    return start;
}

bool destinationMoved(const RunStart& start) {
    struct stat st {};
    // A path that can't be looked up counts as moved, and st is read only after fstatat succeeds.
    // After an unmount the path may still lead to the empty mount point, a folder too, but its
    // device and inode pair differs from the stored one.
    return sys::fstatat(AT_FDCWD, start.destination.c_str(), &st, 0) != 0 || !S_ISDIR(st.st_mode) ||
           FileId{st.st_dev, st.st_ino} != start.destinationId;
}

} // namespace carrytune
