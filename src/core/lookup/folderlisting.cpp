#include "lookup/folderlisting.h"

#include "fs/syscalls.h"
#include "fs/unique_dir.h"

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace carrytune {

FolderListing::FolderListing(int dir) {
    // A descriptor of its own, so that reading the entries moves no offset of the caller's.
    const UniqueDir stream = UniqueDir::fromFd(sys::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!stream) {
        return;
    }
    // Taken before reading, so that a change made while the folder is read shows as one later.
    struct stat folder {};
    if (sys::fstat(dirfd(stream.get()), &folder) == 0) {
        m_stamp = folder.st_mtim;
    }
    while (const dirent* entry = ::readdir(stream.get())) {
        bool file = entry->d_type != DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            file = sys::fstatat(dir, entry->d_name, &st, 0) == 0 && !S_ISDIR(st.st_mode);
        }
        if (file) {
            m_files.emplace(entry->d_name);
        }
    }
}

bool FolderListing::holdsFile(std::string_view name) const {
    return m_files.find(name) != m_files.end();
}

void FolderListing::addFile(std::string_view name) {
    m_files.emplace(name);
}

} // namespace carrytune
