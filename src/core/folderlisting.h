#pragma once
// Existence checks for many names in one folder, answered from one listing of the folder instead of one
// lookup per name.
//
// A listing is a snapshot taken when it is made. It is trusted only where it says yes: a name it doesn't hold
// may have been created since, or may match under the file system's own rules (FAT and exFAT ignore case), so
// the caller looks such a name up for real. A name removed by someone else after the listing still reads as
// there, as it would a moment after any lookup.
//
// FolderLookup is the one rule for when to list: a folder's first names are looked up one by one, and once
// listingThreshold of them have been, the folder is listed; from then on a name the listing holds costs no
// system call, which is what makes a rerun over a full destination fast.

#include "stringhash.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_set>

namespace carrytune {

// A file or folder as the file system knows it: its device and inode.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId& other) const { return device == other.device && inode == other.inode; }
};
struct FileIdHash {
    std::size_t operator()(const FileId& id) const {
        return std::hash<dev_t>()(id.device) * 31 + std::hash<ino_t>()(id.inode);
    }
};

class FolderListing {
public:
    // Lists the folder open as dir (the descriptor stays the caller's). A folder that can't be read gives an
    // empty listing, which only costs the real lookups.
    explicit FolderListing(int dir);

    // True when name was listed as something other than a folder, symbolic links followed.
    bool holdsFile(std::string_view name) const;
    // Records a file made in the folder since the listing.
    void addFile(std::string_view name);
    // The names it holds.
    std::size_t size() const { return m_files.size(); }

private:
    std::unordered_set<std::string, StringHash, std::equal_to<>> m_files;
};

// The lookups of names in one folder.
class FolderLookup {
public:
    // A folder is listed once this many of its names have been looked up.
    static constexpr std::size_t listingThreshold = 16;

    // True when the folder holds name as something other than a folder. lookUp() asks the file system about
    // this one name and answers the same question; list() answers a FolderListing of the folder. Either is
    // called only when needed.
    template <typename LookUp, typename List>
    bool holdsFile(std::string_view name, const LookUp& lookUp, const List& list) {
        if (!m_listing && ++m_lookups >= listingThreshold) {
            m_listing.emplace(list());
        }
        return (m_listing && m_listing->holdsFile(name)) || lookUp();
    }
    // Records a file made in the folder.
    void addFile(std::string_view name) {
        if (m_listing) {
            m_listing->addFile(name);
        }
    }
    // The listing, when the folder has been listed.
    const FolderListing* listing() const { return m_listing ? &*m_listing : nullptr; }

private:
    std::size_t m_lookups = 0;
    std::optional<FolderListing> m_listing;
};

} // namespace carrytune
