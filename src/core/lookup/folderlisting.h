#pragma once
// Existence checks for many names in one folder, answered from one listing of the folder instead of one
// lookup per name. A listing is a snapshot, trusted only where it says yes; FolderLookup is the one rule for
// when to list (once listingThreshold names were found there) and what to trust. See docs/resolution.md.

#include "base/stringhash.h"
#include "fs/fileid.h"

#include <cstddef>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_set>

namespace carrytune {

class FolderListing {
public:
    // Lists the folder open as dir (the descriptor stays the caller's). A folder that can't be read gives an
    // empty listing, which only costs the real lookups.
    explicit FolderListing(int dir);

    // The folder's modification time when it was listed, or as restamped; zero when it couldn't be read.
    const struct timespec& stamp() const { return m_stamp; }
    // Takes the folder's modification time after a change the caller made and recorded with addFile.
    void restamp(const struct timespec& stamp) { m_stamp = stamp; }

    // True when name was listed as something other than a folder, symbolic links followed.
    bool holdsFile(std::string_view name) const;
    // Records a file made in the folder since the listing.
    void addFile(std::string_view name);
    // The names it holds.
    std::size_t size() const { return m_files.size(); }

private:
    std::unordered_set<std::string, StringHash, std::equal_to<>> m_files;
    struct timespec m_stamp {};
};

// The lookups of names in one folder.
class FolderLookup {
public:
    // A folder is listed once this many of its names were found there.
    static constexpr std::size_t listingThreshold = 16;

    // True when the folder holds name as something other than a folder. lookUp() asks the file system about
    // this one name and answers the same question; list() answers a FolderListing of the folder; current(
    // listing) answers whether a yes of the listing may be trusted now. Each is called only when needed.
    template <typename LookUp, typename List, typename Current>
    bool holdsFile(std::string_view name, const LookUp& lookUp, const List& list, const Current& current) {
        if (m_listing && m_listing->holdsFile(name)) {
            if (current(*m_listing)) {
                return true;
            }
            m_listing.reset();
            m_found = 0;
            m_threshold *= 2;
        }
        const bool found = lookUp();
        if (found && !m_listing && ++m_found >= m_threshold) {
            m_listing.emplace(list());
        }
        return found;
    }
    // The same, trusting the listing for as long as it is kept.
    template <typename LookUp, typename List>
    bool holdsFile(std::string_view name, const LookUp& lookUp, const List& list) {
        return holdsFile(name, lookUp, list, [](const FolderListing&) { return true; });
    }
    // Records a file made in the folder.
    void addFile(std::string_view name) {
        if (m_listing) {
            m_listing->addFile(name);
        }
    }
    // Forgets the listing; the folder is listed again once enough names were found there, unless forGood
    // (it is larger than what may be kept): then it is looked up name by name from now on.
    void forgetListing(bool forGood) {
        m_listing.reset();
        m_found = 0;
        if (forGood) {
            m_threshold = static_cast<std::size_t>(-1);
        }
    }
    // The listing, when the folder has been listed.
    FolderListing* listing() { return m_listing ? &*m_listing : nullptr; }
    const FolderListing* listing() const { return m_listing ? &*m_listing : nullptr; }

private:
    std::size_t m_found = 0;
    std::size_t m_threshold = listingThreshold;
    std::optional<FolderListing> m_listing;
};

} // namespace carrytune
