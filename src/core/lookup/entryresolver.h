#pragma once
// Which file a playlist entry means: the first of its spellings (see entryspellings.h) that names a file,
// that is, something the file system holds under that name that is not a folder, symbolic links followed.
// Relative spellings are taken from the playlist's folder. When none names a file, the spellings of the
// entry read in the playlist's code page (as UTF-8) are tried, when it has one. Then an entry on a Windows
// drive or network share is looked for by its path below the drive or share (driveRelativePaths): under the
// playlist's folder, then under each folder above it, nearest first, up to "/", then under the music folder
// when one is given; its bytes' path first, then its UTF-8 form's.
//
// Lookups in one folder are answered from one listing of it once enough of its names were asked (see
// FolderLookup). A folder is known by its device and inode, whatever spelling of it the entries use ("big/",
// "big/./", "x/../big/" share one listing), and what is kept is bounded by Limits: past a limit the folders
// used longest ago are forgotten one by one, and a folder of more names than the listings may keep is looked
// up name by name. Either only costs lookups. See docs/resolution.md.

#include "lookup/folderlisting.h"
#include "playlist/playlistkind.h"
#include "text/codepage.h"

#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace carrytune {

class EntryResolver {
public:
    struct Limits {
        std::size_t folders = 1 << 14;     // folders, and spellings of folders, remembered
        std::size_t listedNames = 1 << 18; // names kept in listings, all folders together
    };

    // Resolves entries spelled so, of a playlist whose folder is open as playlistFolder (the descriptor
    // stays the caller's).
    EntryResolver(int playlistFolder, EntrySpelling spelling, Limits limits)
        : m_base(playlistFolder), m_spelling(spelling), m_limits(limits) {}
    EntryResolver(int playlistFolder, EntrySpelling spelling)
        : EntryResolver(playlistFolder, spelling, Limits{}) {}

    // Entries are written in codePage: their UTF-8 form is tried after their bytes.
    void readEntriesIn(const CodePage& codePage) { m_codePage = codePage; }
    // An entry's path below its drive or share is also looked for below folder (absolute), after the folders
    // above the playlist's.
    void lookBelow(std::string folder) { m_musicFolder = std::move(folder); }

    // The path of the file the entry names (relative to the playlist's folder unless absolute), or nothing.
    std::optional<std::string> resolve(std::string_view entry);
    // The file a resolved path names now; nothing when it names none.
    std::optional<FileId> identify(const std::string& path) const;

    // Folders listed so far, and the names their listings keep now.
    std::size_t listingsMade() const { return m_listingsMade; }
    std::size_t namesKept() const { return m_namesKept; }

private:
    // What is kept of one folder, and its place in the order of use.
    struct Folder {
        FolderLookup lookup;
        std::size_t names = 0; // in its listing
        std::list<FileId>::iterator used;
    };

    // True when path names a file.
    bool exists(const std::string& path);
    // The first of the entry's spellings after the entry as written that names a file.
    std::optional<std::string> resolveSpellings(std::string_view entry);
    // The first path below the entry's drive or share found under the playlist's folder or one above it.
    std::optional<std::string> resolveOnDrive(std::string_view entry);
    // How many folders lie above the playlist's folder, found once.
    std::size_t foldersAbove();
    // The folder a spelling names, remembered; nothing when it names no folder.
    std::optional<FileId> folderOf(std::string_view spelling);
    // The folder id, made the one used last; forgets the one used longest ago when there are too many.
    Folder& use(FileId id);
    // Counts the listing just made of folder; forgets others' listings, least recently used first, while
    // the names kept are over the limit, and this one's when it alone is.
    void keepListing(Folder& folder);

    int m_base;
    EntrySpelling m_spelling;
    Limits m_limits;
    std::optional<CodePage> m_codePage;
    std::string m_musicFolder;
    // Folder spellings looked up, with the folder each names or nothing for one that names none.
    std::unordered_map<std::string, std::optional<FileId>, StringHash, std::equal_to<>> m_spellings;
    std::unordered_map<FileId, Folder, FileIdHash> m_folders;
    std::list<FileId> m_used; // the folders, used last first
    std::size_t m_listingsMade = 0;
    std::size_t m_namesKept = 0;
    std::optional<std::size_t> m_foldersAbove;
};

} // namespace carrytune
