#include "run/runstart.h"

#include "fs/paths.h"
#include "fs/syscalls.h"
#include "run/roomcheck.h"
#include "run/runmessages.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace carrytune {
namespace {

Failure cannotStart(Failure::Kind kind, std::string text, int error = 0) {
    return Failure::of(kind, std::move(text), error);
}

} // namespace

Expected<RunStart> checkRunStart(const std::string& playlist, const std::string& destination) {
    RunStart start{playlist, playlistKindOf(playlist), {}, {}, {}, destination};
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer; reading then refuses it.
    start.playlistFile.reset(
        sys::openat(AT_FDCWD, playlist.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    int openError = 0;
    if (!start.playlistFile || sys::fstat(start.playlistFile.get(), &start.playlistStat) != 0) {
        openError = errno;
    }
    if (openError == ENOENT || openError == ENOTDIR || openError == ENAMETOOLONG ||
        (openError == 0 && S_ISDIR(start.playlistStat.st_mode))) {
        return fail(cannotStart(Failure::Kind::NoSuchFile, messages::noSuchPlaylist(playlist), openError));
    }
    if (!directoryExists(destination)) {
        return fail(cannotStart(Failure::Kind::NotAFolder, messages::destinationNotAFolder(destination)));
    }
    if (auto writable = checkWritable(destination); !writable) {
        return fail(std::move(writable.error()));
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
    start.playlistFolder.reset(sys::openat(AT_FDCWD, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!start.playlistFolder) {
        const int error = errno;
        return fail(Failure::system(error, messages::unreadablePlaylist(playlist, std::strerror(error))));
    }
    return start;
}

} // namespace carrytune
