#pragma once
// Existence checks for many names in one folder, answered from one listing of the folder instead of one
// lookup per name.
//
// A listing is a snapshot taken when it is made. It is trusted only where it says yes: a name it doesn't hold
// may have been created since, or may match under the file system's own rules (FAT and exFAT ignore case), so
// the caller looks such a name up for real. A name removed by someone else after the listing still reads as
// there, as it would a moment after any lookup.

#include "stringhash.h"

#include <string>
#include <string_view>
#include <unordered_set>

namespace carrytune {

class FolderListing {
public:
    // Lists the folder open as dir (the descriptor stays the caller's). A folder that can't be read gives an
    // empty listing, which only costs the real lookups.
    explicit FolderListing(int dir);

    // True when name was listed as something other than a folder, symbolic links followed.
    bool holdsFile(std::string_view name) const;
    // Records a file made in the folder since the listing.
    void addFile(std::string_view name);

private:
    std::unordered_set<std::string, StringHash, std::equal_to<>> m_files;
};

} // namespace carrytune
