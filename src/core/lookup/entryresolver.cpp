/*
 * Finds the existing file a playlist entry means, trying readings of its text from the most
 * literal to the loosest and answering the first path that exists. resolve() sets the order: the
 * text itself, its other spellings, its decoded form, then a search upwards from m_base and in the
 * music folder. Each try ends in exists(), which asks a lookup kept per folder. Folders are cached
 * by device and inode, so different spellings of one folder share a lookup, and the cache is
 * bounded both in folders and in listed names.
 */
#include "lookup/entryresolver.h"

#include "fs/paths.h"
#include "fs/syscalls.h"
#include "fs/unique_fd.h"
#include "lookup/entryspellings.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

namespace carrytune {
namespace {

// Follows symbolic links: a dangling link counts as missing, and a link to a folder as a folder.
bool lookUpFile(int dir, const char* path) {
    struct stat st {};
    return sys::fstatat(dir, path, &st, 0) == 0 && !S_ISDIR(st.st_mode);
}

} // namespace

std::optional<std::string> EntryResolver::resolve(std::string_view entry) {
    // The system calls take a path up to its first NUL: "b.mp3\0/a.mp3" would find b.mp3 and name the copy
    // a.mp3.
    if (entry.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    std::string asWritten(entry);
    if (exists(asWritten)) {
        return asWritten;
    }
    if (auto found = resolveSpellings(entry)) {
        return found;
    }
    // Its UTF-8 form, when it is written in a code page and is text in it (ASCII reads the same in any).
    std::optional<std::string> decoded;
    if (m_codePage && std::any_of(entry.begin(), entry.end(), [](char c) { return c & 0x80; })) {
        decoded = m_codePage->toUtf8(entry);
    }
    if (decoded && decoded->find('\0') == std::string::npos) {
        if (exists(*decoded)) {
            return decoded;
        }
        if (auto found = resolveSpellings(*decoded)) {
            return found;
        }
    }
    if (auto found = resolveOnDrive(entry)) {
        return found;
    }
    return decoded ? resolveOnDrive(*decoded) : std::nullopt;
}

std::optional<std::string> EntryResolver::resolveSpellings(std::string_view entry) {
    auto spellings = entrySpellings(entry, m_spelling);
    // Starts at 1 because both callers have already tried the text itself with exists().
    for (std::size_t i = 1; i < spellings.size(); ++i) {
        if (exists(spellings[i])) {
            return std::move(spellings[i]);
        }
    }
    return std::nullopt;
}

std::optional<std::string> EntryResolver::resolveOnDrive(std::string_view entry) {
    for (const auto& rest : driveRelativePaths(entry, m_spelling)) {
        // "rest", "../rest", "../../rest", ...: the playlist's folder and those above it, nearest first
        std::string candidate = rest;
        // With foldersAbove() at 2, "Music/a.mp3" is tried as it is, then behind one and two
        // "../". The limit is checked after the try, so a count of 0 still covers the playlist's
        // folder.
        for (std::size_t up = 0;; ++up) {
            if (exists(candidate)) {
                return candidate;
            }
            if (up == foldersAbove()) {
                break;
            }
            candidate.insert(0, "../");
        }
        if (!m_musicFolder.empty()) {
            // Built from rest again, since candidate may carry "../" prefixes by now.
            candidate = m_musicFolder + (m_musicFolder.back() == '/' ? "" : "/") + rest;
            if (exists(candidate)) {
                return candidate;
            }
        }
    }
    return std::nullopt;
}

// Counted on first need, then kept. From /a/b, ".." is /a (1), "../.." is / (2) and "../../.." is
// / again, so the answer is 2. A failing stat ends the count as well.
std::size_t EntryResolver::foldersAbove() {
    if (!m_foldersAbove) {
        // ".." of "/" is "/" itself: the count ends where going up leads nowhere new.
        constexpr std::size_t deepest = 4096 / 2;
        std::size_t count = 0;
        std::string path = ".";
        struct stat here {};
        if (sys::fstatat(m_base, path.c_str(), &here, 0) == 0) {
            for (path = ".."; count < deepest; path += "/..") {
                struct stat above {};
                if (sys::fstatat(m_base, path.c_str(), &above, 0) != 0 ||
                    (above.st_dev == here.st_dev && above.st_ino == here.st_ino)) {
                    break;
                }
                here = above;
                ++count;
            }
        }
        m_foldersAbove = count;
    }
    return *m_foldersAbove;
}

// Asks the system each time, past the cache. Links are followed, so two paths that reach one file
// get equal ids.
std::optional<FileId> EntryResolver::identify(const std::string& path) const {
    struct stat st {};
    if (path.empty() || sys::fstatat(m_base, path.c_str(), &st, 0) != 0 || S_ISDIR(st.st_mode)) {
        return std::nullopt;
    }
    return FileId{st.st_dev, st.st_ino};
}

bool EntryResolver::exists(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    const auto slash = path.rfind('/');
    // "a/b.mp3" splits into "a" and "b.mp3", "/b.mp3" into "/" and "b.mp3", and a bare "b.mp3" is
    // looked for in ".".
    const std::string_view folder = slash == std::string::npos ? std::string_view(".")
                                    : slash == 0               ? std::string_view("/")
                                                               : std::string_view(path).substr(0, slash);
    const std::string_view name =
        slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
    const auto lookUp = [&] { return lookUpFile(m_base, path.c_str()); };
    if (name.empty() || name == "." || name == "..") {
        return lookUp();
    }
    if (m_spellings.size() >= m_limits.folders) {
        m_spellings.clear(); // each spelling then costs one lookup again
    }
    const auto id = folderOf(folder);
    if (!id) {
        return false; // no such folder, so no such file
    }
    Folder& known = use(*id);
    bool listed = false;
    const bool found = known.lookup.holdsFile(name, lookUp, [&] {
        const UniqueFd dir(
            sys::openat(m_base, std::string(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        FolderListing listing(dir.get());
        ++m_listingsMade;
        listed = true;
        return listing;
    });
    // Waits until holdsFile() has returned: while the lambda runs, the new listing is not yet in
    // known.lookup to be counted.
    if (listed) {
        keepListing(known);
    }
    return found;
}

std::optional<FileId> EntryResolver::folderOf(std::string_view spelling) {
    if (const auto known = m_spellings.find(spelling); known != m_spellings.end()) {
        return known->second;
    }
    std::string path(spelling);
    struct stat st {};
    std::optional<FileId> id;
    if (sys::fstatat(m_base, path.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode)) {
        id = FileId{st.st_dev, st.st_ino};
    }
    // A folder that isn't there is remembered too: an entry on a drive asks about the same missing folders
    // above the playlist's folder as the entries before it.
    m_spellings.emplace(std::move(path), id);
    return id;
}

// Keeps m_used ordered from latest to longest unused. Splicing moves the node without invalidating
// the iterator stored in the folder. Eviction comes before insertion, so the folder returned is
// never the one dropped.
EntryResolver::Folder& EntryResolver::use(FileId id) {
    if (const auto known = m_folders.find(id); known != m_folders.end()) {
        m_used.splice(m_used.begin(), m_used, known->second.used);
        return known->second;
    }
    // The emptiness check matters for a limit of 0, where the first call has nothing to evict.
    if (m_folders.size() >= m_limits.folders && !m_used.empty()) {
        const auto oldest = m_folders.find(m_used.back());
        m_namesKept -= oldest->second.names;
        m_folders.erase(oldest);
        m_used.pop_back();
    }
    m_used.push_front(id);
    Folder& folder = m_folders[id];
    folder.used = m_used.begin();
    return folder;
}

void EntryResolver::keepListing(Folder& folder) {
    const FolderListing* listing = folder.lookup.listing();
    folder.names = listing != nullptr ? listing->size() : 0;
    // A folder too big for the whole budget gives up its own listing before it is counted, so the
    // others keep theirs.
    if (folder.names > m_limits.listedNames) {
        folder.lookup.forgetListing(true);
        folder.names = 0;
        return;
    }
    m_namesKept += folder.names;
    // Drops listings from the longest unused folder on, until the total fits. With a limit of 100,
    // A holding 50 and B 30, a new listing of 40 makes 120; dropping A leaves 70 and B stays. The
    // folders themselves remain cached.
    for (auto oldest = m_used.rbegin(); m_namesKept > m_limits.listedNames && oldest != m_used.rend();
         ++oldest) {
        Folder& other = m_folders.find(*oldest)->second;
        if (&other != &folder && other.names > 0) {
            other.lookup.forgetListing(false);
            m_namesKept -= other.names;
            other.names = 0;
        }
    }
}

} // namespace carrytune
