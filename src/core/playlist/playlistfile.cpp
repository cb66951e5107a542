#include "playlist/playlistfile.h"

#include "fs/paths.h"
#include "fs/syscalls.h"
#include "fs/unique_fd.h"
#include "text/codepage.h"
#include "text/codepagedetection.h"
#include "text/textencoding.h"
#include "text/textfile.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>

namespace carrytune {

namespace {

// The bytes of the playlist open as fd, within maxPlaylistSize.
Expected<std::string> readPlaylistBytes(int fd, const struct stat& st, StopCheck& check) {
    auto bytes = readOpenFile(fd, st, maxPlaylistSize, check);
    if (!bytes && bytes.error().kind == Failure::Kind::TooLarge) {
        bytes.error().text = "Too large to be a playlist (over 1 GiB)";
    }
    return bytes;
}

// The code page a playlist's text is in: none after a byte order mark, else the one asked for, else the one
// the text shows.
Expected<std::string> codePageOf(std::string_view text, bool marked, std::string_view asked) {
    if (asked.empty()) {
        return marked ? std::string() : textCodePage(text);
    }
    if (namesUtf8(asked)) {
        return std::string();
    }
    auto codePage = CodePage::open(asked);
    if (!codePage) {
        return fail(std::move(codePage.error()));
    }
    return marked ? std::string() : codePage->name();
}

// The entries of an XML text in a code page: parsed from its UTF-8 form (expat reads no other), then written
// back in the code page. Nothing when the text is not text in the code page.
std::optional<Playlist> parseConverted(std::string_view text, const CodePage& codePage, ParseText parse,
                                       StopCheck& check) {
    const auto utf8 = codePage.toUtf8(text);
    if (!utf8 || check(text.size())) {
        return std::nullopt;
    }
    EntryList entries = parse(*utf8, check);
    Playlist playlist{{}, codePage.name()};
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const auto written = codePage.fromUtf8(entries[index]);
        if (!written) { // a reference to a character the code page lacks
            return Playlist{std::move(entries), {}};
        }
        playlist.entries.push_back(*written, entries, index); // titles and durations kept, as UTF-8
    }
    playlist.entries.shrinkToFit();
    return playlist;
}

} // namespace

Expected<EntryList> readOpenPlaylist(int fd, const struct stat& st, ParseText parse,
                                     const StopRequest& stop) {
    StopCheck check(&stop);
    auto bytes = readPlaylistBytes(fd, st, check);
    if (!bytes) {
        return fail(std::move(bytes.error()));
    }
    const std::string_view text = playlistText(*bytes, check);
    if (check.stopped()) {
        return fail(Failure::stopped());
    }
    EntryList entries = parse(text, check);
    if (check.stopped()) {
        return fail(Failure::stopped());
    }
    return entries;
}

Expected<Playlist> readPlaylist(int fd, const struct stat& st, const PlaylistKind& kind,
                                std::string_view codePage, const StopRequest& stop) {
    StopCheck check(&stop);
    auto bytes = readPlaylistBytes(fd, st, check);
    if (!bytes) {
        return fail(std::move(bytes.error()));
    }
    const bool marked = hasByteOrderMark(*bytes);
    const std::string_view text = playlistText(*bytes, check);
    if (check.stopped()) {
        return fail(Failure::stopped());
    }
    auto found = codePageOf(text, marked, codePage);
    if (!found) {
        return fail(std::move(found.error()));
    }
    std::optional<Playlist> playlist;
    if (!found->empty() && kind.xml) {
        if (const auto converter = CodePage::open(*found)) {
            playlist = parseConverted(text, *converter, kind.parse, check);
        }
    }
    if (!playlist && !check.stopped()) {
        playlist = Playlist{kind.parse(text, check), *found};
    }
    if (check.stopped()) {
        return fail(Failure::stopped());
    }
    return std::move(*playlist);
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
