#include "lookup/entryresolver.h"

#include "fs/paths.h"
#include "fs/syscalls.h"
#include "fs/unique_fd.h"
#include "lookup/entryspellings.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace carrytune {
namespace {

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
    auto spellings = entrySpellings(entry, m_spelling);
    for (std::size_t i = 1; i < spellings.size(); ++i) {
        if (exists(spellings[i])) {
            return std::move(spellings[i]);
        }
    }
    return std::nullopt;
}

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
    if (sys::fstatat(m_base, path.c_str(), &st, 0) != 0 || !S_ISDIR(st.st_mode)) {
        return std::nullopt;
    }
    const FileId id{st.st_dev, st.st_ino};
    m_spellings.emplace(std::move(path), id);
    return id;
}

EntryResolver::Folder& EntryResolver::use(FileId id) {
    if (const auto known = m_folders.find(id); known != m_folders.end()) {
        m_used.splice(m_used.begin(), m_used, known->second.used);
        return known->second;
    }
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
    if (folder.names > m_limits.listedNames) {
        folder.lookup.forgetListing(true);
        folder.names = 0;
        return;
    }
    m_namesKept += folder.names;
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
