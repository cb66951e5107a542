#pragma once
// The destination folder as a run sees it: what holds a name there, and which files the run itself made.
//
// A run never overwrites, so a name the folder holds is either a file the run made for an earlier entry or
// another file (there before the run, or made by someone else meanwhile). Names are compared as the folder's
// file system compares them, by asking it, never by guessing from its type: when a lookup of a name finds a
// file, that file is the run's own if the run made it under that very name, or if it is the file the run made
// under another name that the file system takes for the same one (exFAT and FAT ignore case: a lookup of
// "track 01.mp3" finds the "Track 01.mp3" the run made).
//
// Recognising the run's file under another name: a file system that knows files by inode answers the same
// device and inode for both names. exFAT through FUSE does not: it numbers each name it was asked for, so
// "Track 01.mp3" and "track 01.mp3" answer different inodes for one file. There the file is recognised as the
// run's when both names find a file of the same size, modification time and mode, and the folder does not
// hold the asked name as written (a listing of it lacks the name), so the file system folded the name onto
// another one. That leaves one mistake possible: a name folded onto a file that was there before the run and
// looks exactly like one the run made under a third name.
//
// Lookups are answered from a listing of the folder once enough names were found there (see FolderLookup). A
// listing is trusted only while the folder is unchanged: before a yes of it is taken, the folder's
// modification time is compared with the one the listing was made at, at most once per recheckInterval, so
// that a rerun over a full folder costs no system call per entry; a change is seen within that interval, as a
// lookup made a moment earlier would miss it too. The run's own copies change the folder as well, so the time
// is taken again after each of them. Two changes go unseen: one made by someone else between a check and one
// of the run's own copies, and one within the same tick of the clock that stamps the folder as the listing.

#include "base/failure.h"
#include "fs/unique_fd.h"
#include "lookup/folderlisting.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

namespace carrytune {

class DestinationFolder {
public:
    // How long a listing found current is trusted without looking at the folder again.
    static constexpr std::chrono::milliseconds recheckInterval{1};

    // Opens the folder at path, unless it is the one open already. Answers its descriptor.
    Expected<int> open(const std::string& path);
    const std::string& path() const { return m_path; }
    dev_t device() const { return m_id.device; }
    FileId id() const { return m_id; }

    // What the open folder holds under a name.
    struct Holder {
        enum class Kind {
            None,  // nothing, or a folder
            Made,  // a file this run made
            Other, // a file this run did not make
        };
        Kind kind = Kind::None;
        std::size_t entry = 0; // for Made: the entry whose copy it is, as given to addMade
    };
    Holder holder(const std::string& name);
    // Records that the run made name in the open folder as the copy of entry.
    void addMade(const std::string& name, std::size_t entry);

private:
    // The files a run made in one folder.
    struct MadeFiles {
        std::unordered_map<std::string, std::size_t, StringHash, std::equal_to<>> entryOf;
        // Their names by size, learnt only when a search needs them: unsized ones wait in the list.
        std::unordered_multimap<off_t, const std::string*> bySize;
        std::vector<const std::string*> unsized;
    };

    // The entry whose file the run made under a name other than name, which the lookup found as found.
    const std::size_t* madeUnderAnotherName(const std::string& name, const struct stat& found);
    // True when a listing of the folder holds name as written, the listing current when kept, else made now.
    bool holdsAsWritten(const std::string& name);
    // True when the folder's modification time is the one the listing has; asks at most once per
    // recheckInterval unless forced.
    bool current(const FolderListing& listing, bool force = false);

    std::string m_path;
    UniqueFd m_fd;
    FileId m_id;
    FolderLookup m_lookup;
    std::chrono::steady_clock::time_point m_checkedAt;        // when the listing was last found current
    std::unordered_map<FileId, MadeFiles, FileIdHash> m_made; // by folder
    MadeFiles* m_here = nullptr;                              // the open folder's
};

} // namespace carrytune
