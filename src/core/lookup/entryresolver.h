#pragma once
// Which file a playlist entry means.
//
// An entry is first taken as written: a path, relative ones taken from the playlist's folder. When that names
// no file, the other ways playlists write a path are tried in this order, and the first that names a file
// wins:
//   1. a file: URL (file:///p, file://localhost/p or file:/p, scheme and host in any case): the path p,
//      percent-decoded. A URL with another host, or one naming a drive (file:///C:/...), names no file here.
//   2. an XSPF location, or an M3U line, holding %XX escapes: the entry percent-decoded;
//   3. a relative entry holding "\": with every "\" read as "/" (the decoded entry of 2 first, then the entry
//      as written).
// A drive-letter path (C:\..., c:/...), a UNC path (\\server\...) and any other URL (http://, rtsp://, ...)
// is tried as written only. An entry holding a NUL byte names no file, and a spelling that decodes to one is
// skipped: no path can hold one.
// "Names a file": the file system holds something of that name that is not a folder, symbolic links followed.
// "Music\a.mp3" -> "Music/a.mp3"; "file:///srv/My%20Song.mp3" -> "/srv/My Song.mp3"; "100%25.mp3" in an M3U
// -> "100%25.mp3" when a file of that very name exists, else "100%.mp3".
//
// Lookups in one folder are answered from one listing of it once enough of its names were asked (see
// FolderLookup). A folder is known by its device and inode, whatever spelling of it the entries use ("big/",
// "big/./", "x/../big/" share one listing), and what is kept is bounded by Limits: past either limit all of
// it is dropped, which only costs lookups.

#include "lookup/folderlisting.h"
#include "playlist/playlistkind.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace carrytune {

// The paths entry may mean, in the order they are tried, the entry as written first; none when it holds a NUL
// byte.
std::vector<std::string> entrySpellings(std::string_view entry, PlaylistKind kind);

class EntryResolver {
public:
    struct Limits {
        std::size_t folders = 1 << 14;     // folders, and spellings of folders, remembered
        std::size_t listedNames = 1 << 18; // names kept in listings, all folders together
    };

    // Resolves entries of a playlist of that kind whose folder is open as playlistFolder (the descriptor
    // stays the caller's).
    EntryResolver(int playlistFolder, PlaylistKind kind, Limits limits)
        : m_base(playlistFolder), m_kind(kind), m_limits(limits) {}
    EntryResolver(int playlistFolder, PlaylistKind kind) : EntryResolver(playlistFolder, kind, Limits{}) {}

    // The path of the file the entry names (relative to the playlist's folder unless absolute), or nothing.
    std::optional<std::string> resolve(std::string_view entry);
    // The file a resolved path names now; nothing when it names none.
    std::optional<FileId> identify(const std::string& path) const;

    // Folders listed so far, and the names their listings keep now.
    std::size_t listingsMade() const { return m_listingsMade; }
    std::size_t namesKept() const { return m_namesKept; }

private:
    // True when path names a file.
    bool exists(const std::string& path);
    // The folder a spelling names, remembered; nothing when it names no folder.
    std::optional<FileId> folderOf(std::string_view spelling);
    // Drops everything kept once it has grown past a limit.
    void keepWithinLimits();

    int m_base;
    PlaylistKind m_kind;
    Limits m_limits;
    std::unordered_map<std::string, FileId, StringHash, std::equal_to<>> m_spellings;
    std::unordered_map<FileId, FolderLookup, FileIdHash> m_folders;
    std::size_t m_listingsMade = 0;
    std::size_t m_namesKept = 0;
};

} // namespace carrytune
