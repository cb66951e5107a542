#include "copy/temporaryfile.h"

#include "fs/syscalls.h"
#include "fs/unique_dir.h"

#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace carrytune {
namespace {

constexpr std::string_view prefix = ".carrytune-";
constexpr std::string_view suffix = ".part";
constexpr std::size_t hexDigits = 16;

} // namespace

// A name that no playlist's file will carry, made of characters every file system accepts.
std::string newTemporaryName() {
    unsigned long long random = 0;
    if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != sizeof random) {
        static unsigned long long counter = 0;
        random = (static_cast<unsigned long long>(::getpid()) << 32) ^ ++counter ^
                 static_cast<unsigned long long>(::time(nullptr));
    }
    char name[48];
    std::snprintf(name, sizeof name, ".carrytune-%016llx.part", random);
    return name;
}

namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True while dir holds the file open as fd under name.
bool holdsUnderName(int dir, const std::string& name, int fd) {
    struct stat named {
    }, open{};
    return sys::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sys::fstat(fd, &open) == 0 &&
           sameFile(named, open);
}

// Locks fd for good (LOCK_NB: a sweep may hold it this instant). True when locked, or when the file system
// refuses flock altogether, which leaves a sweep unable to lock and so to remove the file.
bool lockForWriting(int fd) {
    if (sys::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        return true;
    }
    return errno != EWOULDBLOCK;
}

// Removes name from dir when it is a temporary file of ours that nobody holds.
bool removeIfStale(int dir, const char* name) {
    const UniqueFd fd(sys::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat st {};
    if (!fd || sys::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        return false; // a live run's file, or a file system without flock
    }
    // Between the open and the lock its writer may have published it and a new file may carry the name:
    // remove the name only while it is still the file we locked.
    return holdsUnderName(dir, name, fd.get()) && sys::unlinkat(dir, name, 0) == 0;
}

} // namespace

bool isTemporaryName(std::string_view name) {
    if (name.size() != prefix.size() + hexDigits + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix)) {
        return false;
    }
    for (const char c : name.substr(prefix.size(), hexDigits)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

Expected<UniqueFd> openTemporaryFolder(int destDir) {
    if (::mkdirat(destDir, temporaryFolderName, 0700) != 0 && errno != EEXIST) {
        return fail(Failure::system(errno));
    }
    // O_NOFOLLOW: a link of that name would lead the copies' data elsewhere.
    UniqueFd folder(
        sys::openat(destDir, temporaryFolderName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) {
        return fail(Failure::system(errno));
    }
    return folder;
}

void removeTemporaryFolder(int destDir) {
    sys::unlinkat(destDir, temporaryFolderName, AT_REMOVEDIR); // fails while not empty, as it should
}

std::size_t removeStaleTemporaries(int destDir) {
    const UniqueFd folder(
        sys::openat(destDir, temporaryFolderName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) {
        return 0;
    }
    UniqueDir stream = UniqueDir::fromFd(sys::openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!stream) {
        return 0;
    }
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(stream.get())) {
        if (isTemporaryName(entry->d_name) && removeIfStale(folder.get(), entry->d_name)) {
            ++removed;
        }
    }
    removeTemporaryFolder(destDir);
    return removed;
}

Expected<TemporaryFile> TemporaryFile::create(int dir, mode_t mode) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string name = newTemporaryName();
        UniqueFd writer(
            sys::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode));
        if (!writer) {
            if (errno == EEXIST) {
                continue;
            }
            return fail(Failure::system(errno));
        }
        UniqueFd lock(::fcntl(writer.get(), F_DUPFD_CLOEXEC, 0));
        if (!lock) {
            const int error = errno;
            sys::unlinkat(dir, name.c_str(), 0);
            return fail(Failure::system(error));
        }
        // A sweep by another run may have removed the file between its creation and the lock: then it is no
        // longer in the folder, and a new name is tried.
        if (lockForWriting(lock.get()) && holdsUnderName(dir, name, lock.get())) {
            return TemporaryFile(dir, std::move(name), std::move(writer), std::move(lock));
        }
    }
    return fail(Failure::system(EEXIST)); // every name taken, or swept each time
}

TemporaryFile::~TemporaryFile() {
    if (valid()) {
        remove();
    }
}

bool TemporaryFile::stillThere() const {
    return valid() && holdsUnderName(m_dir, m_name, m_lock.get());
}

Expected<void> TemporaryFile::remove() {
    Expected<void> removed;
    if (stillThere() && sys::unlinkat(m_dir, m_name.c_str(), 0) != 0) {
        removed = fail(Failure::system(errno));
    }
    m_writer.reset();
    m_lock.reset();
    return removed;
}

UniqueFd TemporaryFile::published() {
    m_writer.reset();
    return std::move(m_lock);
}

} // namespace carrytune
