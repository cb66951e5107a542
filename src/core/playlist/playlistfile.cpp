/*
 * Takes a playlist from a path or an open descriptor to its entries: read whole, decoded, then
 * parsed by the function passed in. One StopCheck runs through all three steps, so a stop in any
 * of them ends the read as a failure. The path version opens the file and hands over to the
 * descriptor version; readPlaylistInto wraps that in a plain bool.
 */
#include "playlist/playlistfile.h"

#include "fs/paths.h"
#include "fs/syscalls.h"
#include "fs/unique_fd.h"
#include "text/textencoding.h"
#include "text/textfile.h"

#include <cerrno>
#include <fcntl.h>

namespace carrytune {

Expected<EntryList> readOpenPlaylist(int fd, const struct stat& st, ParseText parse,
                                     const StopRequest& stop) {
    StopCheck check(&stop);
    auto bytes = readOpenFile(fd, st, maxPlaylistSize, check);
    if (!bytes) {
        if (bytes.error().kind == Failure::Kind::TooLarge) {
            // Only the text changes; the kind stays TooLarge for callers that test it.
            bytes.error().text = "Too large to be a playlist (over 1 GiB)";
        }
        return fail(std::move(bytes.error()));
    }
    const std::string_view text = playlistText(*bytes, check);
    if (check.stopped()) {
        return fail(Failure::stopped());
    }
    EntryList entries = parse(text, check);
    // A stopped parser returns the entries it had so far, so the list is dropped here rather than
    // passed off as complete.
    if (check.stopped()) {
        return fail(Failure::stopped());
    }
    return entries;
}

Expected<EntryList> readPlaylistFile(const std::string& path, ParseText parse, const StopRequest& stop) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const UniqueFd fd(sys::openat(AT_FDCWD, path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat st {};
    if (!fd || sys::fstat(fd.get(), &st) != 0) {
        // Saved at once, since later calls may overwrite errno.
        const int error = errno;
        return fail(error == ENOENT || error == ENOTDIR
                        ? Failure::of(Failure::Kind::NoSuchFile, "no such playlist", error)
                        : Failure::system(error));
    }
    return readOpenPlaylist(fd.get(), st, parse, stop);
}

bool readPlaylistInto(ParseText parse, const std::string& FileName, EntryList& List) {
    if (!fileExists(FileName)) {
        return false;
    }
    auto entries = readPlaylistFile(FileName, parse);
    // A file that vanishes after the fileExists test ends up here as well: List is emptied, not
    // left as it was.
    List = entries ? std::move(*entries) : EntryList();
    return entries.has_value();
}

} // namespace carrytune
