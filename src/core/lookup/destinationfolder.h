#pragma once
// The destination folder as a run sees it: what holds a name there, and which files the run itself made.
// Names are compared as the folder's file system compares them (exFAT ignores case), by asking it; a listing
// answers once enough names were found, trusted only while the folder's modification time is unchanged and
// was old enough when the folder was listed to show a change.
// See docs/resolution.md for how a file the run made is recognised under another name, and what a listing
// can miss.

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
    // How old the folder's modification time must be when it is listed for the time to show every later
    // change: a change within the same tick of the file system's clock leaves it as it was (a tmpfs ticks
    // every few milliseconds, FAT every 2 s). A yes of a listing made sooner is looked up again.
    static constexpr std::chrono::seconds clockTick{2};

    // Takes the folder open as folder (O_RDONLY | O_DIRECTORY), whose path is path, as the one the run
    // copies into. Fails with the system's error when it can't be looked at.
    Expected<void> open(UniqueFd folder, const std::string& path);
    int fd() const { return m_fd.get(); }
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
    // True when the file the folder holds under name is a copy of the file source describes: the same size,
    // and the same modification time within the folder's file system's time step (see sameCopy).
    bool holdsCopyOf(const std::string& name, const struct stat& source) const;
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
    // A new listing of the open folder, noting whether its stamp was old enough to show later changes.
    FolderListing listFolder();
    // True when a folder stamped so shows every change made from now (or from the time now) on.
    static bool olderThanATick(const struct timespec& stamp, const struct timespec& now);
    static bool oldEnough(const struct timespec& stamp);

    std::string m_path;
    UniqueFd m_fd;
    long m_fsType = 0; // the folder's file system's f_type
    FileId m_id;
    FolderLookup m_lookup;
    std::chrono::steady_clock::time_point m_checkedAt; // when the listing was last found current
    bool m_settled = false; // the listing's stamp shows every change since (see clockTick)
    std::unordered_map<FileId, MadeFiles, FileIdHash> m_made; // by folder
    MadeFiles* m_here = nullptr;                              // the open folder's
};

} // namespace carrytune
