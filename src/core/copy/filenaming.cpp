// FileCopier, second half: giving copies written whole their names, and publishing the copies held for them.
// See docs/publishing.md.

#include "copy/filecopy.h"
#include "fs/syscalls.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace carrytune {
namespace {

tl::unexpected<Failure> failed(int error) {
    return fail(Failure::system(error));
}

// Errors by which a file system may be refusing a name: exfat-fuse answers ENOENT for "a:b.mp3", vfat EINVAL,
// others EILSEQ.
bool mayBeRefusedName(int error) {
    return error == ENOENT || error == EINVAL || error == EILSEQ;
}

} // namespace

// The data first, then the names: a stick pulled out at any moment never holds a name whose data is missing.
bool FileCopier::publishHeld() {
    if (m_held.empty()) {
        return true;
    }
    std::vector<Held> batch = std::move(m_held);
    m_held.clear();
    m_heldBytes = 0;
    const UniqueFd dir = std::move(m_heldDir);
    const dev_t device = batch.front().device;
    std::vector<Expected<void>> outcomes(batch.size());
    bool stopped = false;
    // What is held is within the bound, which is what a stop may cost: the data's settle is not cut short,
    // so that what was written whole is kept.
    if (auto settled = m_writeBehind.settle(device, false); !settled) {
        for (auto& outcome : outcomes) {
            outcome = fail(settled.error());
        }
    } else {
        for (std::size_t i = 0; i < batch.size(); ++i) {
            outcomes[i] = giveName(dir.get(), device, batch[i]);
        }
        auto synced = m_writeBehind.settle(device);
        stopped = !synced && synced.error().isStop(); // the names are given; the system takes them there
        for (std::size_t i = 0; i < batch.size() && !synced && !stopped; ++i) {
            if (outcomes[i]) {
                takeNameBack(dir.get(), device, batch[i]);
                outcomes[i] = fail(synced.error());
            }
        }
    }
    std::vector<std::size_t> tokens;
    for (const Held& held : batch) {
        tokens.push_back(held.token);
    }
    batch.clear(); // unnamed copies go: their files vanish, their temporary files are removed
    closeTemporaryFolder();
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (m_publishedHook) {
            m_publishedHook(tokens[i], outcomes[i]);
        }
    }
    return !stopped;
}

Expected<void> FileCopier::giveName(int destDir, dev_t device, Held& held) {
    if (!held.temporary) {
        return linkAnonymous(destDir, held);
    }
    return m_devices[device].publish == Publish::NamedTemporary ? publishNamed(destDir, held)
                                                                : publishChecked(destDir, held);
}

Expected<void> FileCopier::linkAnonymous(int destDir, const Held& held) {
    // Linking through /proc needs no privilege; AT_EMPTY_PATH is the way where /proc isn't mounted.
    const int fd = held.file.get();
    char procPath[64];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
    if (sys::linkat(AT_FDCWD, procPath, destDir, held.name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return {};
    }
    int error = errno;
    if (error == ENOENT && ::access("/proc/self/fd", F_OK) != 0) {
        if (sys::linkat(fd, "", destDir, held.name.c_str(), AT_EMPTY_PATH) == 0) {
            return {};
        }
        error = errno;
    }
    return publishFailed(destDir, error, true);
}

void FileCopier::probeRename(dev_t device, TemporaryFile& temporary) {
    // Some file systems (FUSE ones without rename flags) refuse RENAME_NOREPLACE with EINVAL whatever the
    // name; learn that once by renaming our own temporary file, so that later an EINVAL means the name was
    // refused.
    std::string probe = newTemporaryName();
    if (sys::renameat2(temporary.folder(), temporary.name().c_str(), temporary.folder(), probe.c_str(),
                       RENAME_NOREPLACE) == 0) {
        m_devices[device].renameProbed = true;
        temporary.renamed(std::move(probe));
    } else if (isUnsupported(errno)) {
        m_devices[device].publish = Publish::CheckedRename;
    } // any other error: probe again next time
}

Expected<void> FileCopier::publishNamed(int destDir, Held& held) {
    TemporaryFile& temporary = *held.temporary;
    if (sys::renameat2(temporary.folder(), temporary.name().c_str(), destDir, held.name.c_str(),
                       RENAME_NOREPLACE) == 0) {
        held.file = temporary.published();
        return {};
    }
    const int error = errno;
    return publishFailed(destDir, error, temporary.stillThere());
}

// No way to give a file a name only while the name is free exists here, so the final name is looked up
// right before a plain rename, which would replace a file of that name: one that another program creates in
// between (two system calls apart) is replaced by the copy. See docs/publishing.md.
Expected<void> FileCopier::publishChecked(int destDir, Held& held) {
    TemporaryFile& temporary = *held.temporary;
    struct stat existing {};
    if (sys::fstatat(destDir, held.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        return failed(EEXIST);
    }
    if (errno != ENOENT) {
        const int error = errno;
        return publishFailed(destDir, error, temporary.stillThere());
    }
    if (sys::renameat(temporary.folder(), temporary.name().c_str(), destDir, held.name.c_str()) == 0) {
        held.file = temporary.published();
        return {};
    }
    const int error = errno;
    return publishFailed(destDir, error, temporary.stillThere());
}

Expected<void> FileCopier::publishFailed(int destDir, int error, bool stillThere) const {
    // The same errors also mean that our file or the folder vanished: the name is to blame only while both
    // are still there.
    struct stat folder {};
    const bool folderThere = sys::fstat(destDir, &folder) == 0 && folder.st_nlink > 0;
    if (mayBeRefusedName(error) && stillThere && folderThere) {
        return fail(Failure::of(Failure::Kind::NameRefused, nameRefusedReason, error));
    }
    return failed(error);
}

// A copy is known by its inode where the file system keeps inode numbers; exFAT through FUSE numbers each
// name anew, so there it is known by its size and modification time (the run holds the folder: no other run
// of ours names files there meanwhile).
void FileCopier::takeNameBack(int destDir, dev_t device, const Held& held) {
    struct stat named {
    }, own{};
    if (!held.file || sys::fstatat(destDir, held.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        sys::fstat(held.file.get(), &own) != 0) {
        return;
    }
    const bool sameFile = named.st_dev == own.st_dev && named.st_ino == own.st_ino;
    const bool looksSame = S_ISREG(named.st_mode) && static_cast<std::uint64_t>(named.st_size) == held.size &&
                           named.st_mtim.tv_sec == held.mtime.tv_sec &&
                           named.st_mtim.tv_nsec == held.mtime.tv_nsec;
    if (sameFile || (m_devices[device].publish == Publish::CheckedRename && looksSame)) {
        sys::unlinkat(destDir, held.name.c_str(), 0);
    }
}

} // namespace carrytune
