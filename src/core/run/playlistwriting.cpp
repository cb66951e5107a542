#include "run/playlistwriting.h"

#include "copy/temporaryfile.h"
#include "fs/paths.h"
#include "fs/syscalls.h"
#include "names/stickname.h"
#include "run/runmessages.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>

namespace carrytune {
namespace {

// Writes all of text to fd; 0 or the errno.
int writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = sys::write(fd, text.data(), text.size());
        if (written < 0) {
            return errno;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// What dir holds under name: nothing (ENOENT), a playlist this program wrote (0), or something else
// (EEXIST); another errno when it can't be told.
int existing(int dir, const std::string& name) {
    struct stat st {};
    if (sys::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno;
    }
    if (!S_ISREG(st.st_mode)) {
        return EEXIST;
    }
    UniqueFd file(sys::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) {
        return errno;
    }
    std::string head(writtenMarkSearch, '\0');
    std::size_t got = 0;
    while (got < head.size()) {
        const ssize_t read = sys::read(file.get(), head.data() + got, head.size() - got);
        if (read < 0) {
            return errno;
        }
        if (read == 0) {
            break;
        }
        got += static_cast<std::size_t>(read);
    }
    head.resize(got);
    return isWrittenByCarrytune(head) ? 0 : EEXIST;
}

// Gives the temporary file its name where nothing holds it: a rename that never replaces, or, where the file
// system refuses that (exFAT through FUSE), a plain rename right after the name was found free.
int publishNew(int dir, TemporaryFile& temporary, const std::string& name) {
    if (sys::renameat2(dir, temporary.name().c_str(), dir, name.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        return errno;
    }
    struct stat st {};
    if (sys::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        return EEXIST;
    }
    return sys::renameat(dir, temporary.name().c_str(), dir, name.c_str()) == 0 ? 0 : errno;
}

} // namespace

const PlaylistKind& writtenKind(const PlaylistKind& source, PlaylistWriting writing) {
    if (writing == PlaylistWriting::Same) {
        return source;
    }
    return *playlistKindOf(".m3u8");
}

std::string writtenPlaylistName(std::string_view source, PlaylistWriting writing, bool safeNames) {
    const std::string_view file = extractFileName(source);
    const std::string_view extension = extractFileExt(file);
    std::string name(file.substr(0, file.size() - extension.size()));
    name += writing == PlaylistWriting::Same ? extension : std::string_view(".m3u8");
    return safeNames ? stickSafeName(name) : name;
}

WrittenPlaylist writtenPlaylistText(const EntryList& list, const std::vector<std::string>& names,
                                    const PlaylistKind& kind, std::string_view title) {
    EntryList tracks;
    std::vector<std::size_t> indexes; // of each track in list
    for (std::size_t index = 0; index < names.size() && index < list.size(); ++index) {
        if (!names[index].empty()) {
            tracks.push_back(names[index], list, index);
            indexes.push_back(index);
        }
    }
    WrittenPlaylist written = kind.write(tracks, title);
    for (std::size_t& leftOut : written.leftOut) {
        leftOut = indexes[leftOut];
    }
    return written;
}

Expected<void> publishPlaylist(int dir, const std::string& name, std::string_view text) {
    auto made = TemporaryFile::create(dir, 0666);
    if (!made) {
        return fail(std::move(made.error()));
    }
    TemporaryFile& temporary = *made;
    if (const int error = writeAll(temporary.fd(), text); error != 0) {
        return fail(Failure::system(error));
    }
    // Its data on the device before it gets the name, so that a crash leaves the old playlist or the new one,
    // never an empty file under the name. Small: this waits for little.
    if (sys::fdatasync(temporary.fd()) != 0) {
        return fail(Failure::system(errno));
    }
    if (auto closed = temporary.closeWriter(); !closed) {
        return fail(std::move(closed.error()));
    }
    // Asked twice at most: a file that appears between the look and a rename that never replaces is looked
    // at again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int there = existing(dir, name);
        int error = 0;
        if (there == ENOENT) {
            error = publishNew(dir, temporary, name);
        } else if (there == 0) {
            // Ours: a rename replaces it in one step, so a reader sees the old playlist or the new one.
            error = sys::renameat(dir, temporary.name().c_str(), dir, name.c_str()) == 0 ? 0 : errno;
        } else if (there == EEXIST) {
            return fail(Failure::of(Failure::Kind::Other, messages::playlistNotOurs()));
        } else {
            return fail(Failure::system(there));
        }
        if (error == 0) {
            temporary.published();
            return {};
        }
        if (error != EEXIST) {
            return fail(Failure::system(error));
        }
    }
    return fail(Failure::of(Failure::Kind::Other, messages::playlistNotOurs()));
}

} // namespace carrytune
