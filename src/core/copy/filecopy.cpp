#include "copy/filecopy.h"

#include "copy/attributes.h"
#include "copy/temporaryfile.h"
#include "fs/syscalls.h"
#include "fs/unique_fd.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace carrytune {

// What one copy works on: the opened source and the destination folder with the name to publish.
struct FileCopier::Target {
    UniqueFd source;
    struct stat sourceStat {};
    int destDir = -1;
    dev_t destDevice = 0;
    const std::string& name;
    const CopyProgress& progress;
};

namespace {

tl::unexpected<Failure> failed(int error) {
    return fail(Failure::system(error));
}

// Errors by which a file system may be refusing a name: exfat-fuse answers ENOENT for "a:b.mp3", vfat EINVAL,
// others EILSEQ.
bool mayBeRefusedName(int error) {
    return error == ENOENT || error == EINVAL || error == EILSEQ;
}

bool sameStat(const struct stat& a, const struct stat& b) {
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

} // namespace

// Without /proc the umask stays unknown: rather than set and restore it (which races with any other thread
// creating files meanwhile), every copy then sets its permission bits itself, a call more per file.
FileCopier::FileCopier(const WriteBehind::Limits& limits) : m_umask(readUmask()), m_writeBehind(limits) {}

FileCopier::~FileCopier() = default;

FileCopier::Publish FileCopier::publishMethod(int destDir) const {
    struct stat st {};
    if (sys::fstat(destDir, &st) != 0) {
        return Publish::AnonymousTemporary;
    }
    const auto found = m_devices.find(st.st_dev);
    return found == m_devices.end() ? Publish::AnonymousTemporary : found->second.publish;
}

Expected<void> FileCopier::copy(int sourceDir, const std::string& source, int destDir,
                                const std::string& name, const CopyProgress& progress) {
    struct stat destStat {};
    if (sys::fstat(destDir, &destStat) != 0) {
        return failed(errno);
    }
    return copy(sourceDir, source, destDir, FileId{destStat.st_dev, destStat.st_ino}, name, progress);
}

Expected<void> FileCopier::copy(int sourceDir, const std::string& source, int destDir, FileId destFolder,
                                const std::string& name, const CopyProgress& progress) {
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer; it changes nothing for a regular file.
    Target target{
        UniqueFd(sys::openat(sourceDir, source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)),
        {},
        destDir,
        destFolder.device,
        name,
        progress};
    if (!target.source) {
        return failed(errno);
    }
    if (sys::fstat(target.source.get(), &target.sourceStat) != 0) {
        return failed(errno);
    }
    if (S_ISDIR(target.sourceStat.st_mode)) {
        return failed(EISDIR);
    }
    if (!S_ISREG(target.sourceStat.st_mode)) {
        return fail(Failure::of(Failure::Kind::NoSuchFile, "Not a regular file"));
    }

    // The first copy into a folder clears away what killed runs left there.
    if (m_swept.insert(destFolder).second) {
        removeStaleTemporaries(destDir);
    }
    return m_devices[target.destDevice].publish == Publish::AnonymousTemporary ? copyAnonymous(target)
                                                                               : copyNamed(target);
}

Expected<void> FileCopier::copyAnonymous(Target& target) {
    const mode_t mode = target.sourceStat.st_mode & permissionBits;
    UniqueFd out(sys::openAnonymous(target.destDir, mode));
    if (!out) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOSYS) {
            m_devices[target.destDevice].publish = Publish::NamedTemporary;
            return copyNamed(target);
        }
        return failed(errno);
    }
    auto write = m_writeBehind.beginFile(out.get(), target.destDir, target.destDevice);
    if (auto written = writeCopy(target, out.get(), write); !written) {
        return written; // the anonymous file vanishes when out closes
    }
    // Its data on the device before its name, where the write-behind settles here.
    if (auto ended = write.endData(); !ended) {
        return ended;
    }
    auto linked = linkAnonymous(target, out.get());
    if (linked) {
        write.published();
    }
    return linked;
}

Expected<void> FileCopier::linkAnonymous(Target& target, int fd) {
    // Linking through /proc needs no privilege; AT_EMPTY_PATH is the way where /proc isn't mounted.
    char procPath[64];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
    if (sys::linkat(AT_FDCWD, procPath, target.destDir, target.name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return {};
    }
    int error = errno;
    if (error == ENOENT && ::access("/proc/self/fd", F_OK) != 0) {
        if (sys::linkat(fd, "", target.destDir, target.name.c_str(), AT_EMPTY_PATH) == 0) {
            return {};
        }
        error = errno;
    }
    return publishFailed(target, error, true);
}

Expected<void> FileCopier::copyNamed(Target& target) {
    auto created = TemporaryFile::create(target.destDir, target.sourceStat.st_mode & permissionBits);
    if (!created) {
        return fail(created.error());
    }
    TemporaryFile& temporary = *created;
    const Device& device = m_devices[target.destDevice];
    if (device.publish == Publish::NamedTemporary && !device.renameProbed) {
        probeRename(target, temporary);
    }
    // From here every way out but publishing removes the temporary file (its destructor).
    auto write = m_writeBehind.beginFile(temporary.fd(), target.destDir, target.destDevice);
    if (auto written = writeCopy(target, temporary.fd(), write); !written) {
        return written;
    }
    if (auto ended = write.endData(); !ended) {
        return ended;
    }
    if (auto closed = temporary.closeWriter(); !closed) {
        return closed;
    }
    auto renamed = device.publish == Publish::NamedTemporary ? publishNamed(target, temporary)
                                                             : publishChecked(target, temporary);
    if (renamed) {
        write.published();
    }
    return renamed;
}

void FileCopier::probeRename(Target& target, TemporaryFile& temporary) {
    // Some file systems (FUSE ones without rename flags) refuse RENAME_NOREPLACE with EINVAL whatever the
    // name; learn that once by renaming our own temporary file, so that later an EINVAL means the name was
    // refused.
    std::string probe = newTemporaryName();
    if (sys::renameat2(target.destDir, temporary.name().c_str(), target.destDir, probe.c_str(),
                       RENAME_NOREPLACE) == 0) {
        m_devices[target.destDevice].renameProbed = true;
        temporary.renamed(std::move(probe));
    } else if (isUnsupported(errno)) {
        m_devices[target.destDevice].publish = Publish::CheckedRename;
    } // any other error: probe again next time
}

Expected<void> FileCopier::publishNamed(Target& target, TemporaryFile& temporary) {
    if (sys::renameat2(target.destDir, temporary.name().c_str(), target.destDir, target.name.c_str(),
                       RENAME_NOREPLACE) == 0) {
        temporary.published();
        return {};
    }
    const int error = errno;
    return publishFailed(target, error, temporary.stillThere());
}

// No way to give a file a name only while the name is free exists here, so the final name is looked up
// right before a plain rename, which would replace a file of that name: one that another program creates in
// between (two system calls apart) is replaced by the copy. See docs/publishing.md.
Expected<void> FileCopier::publishChecked(Target& target, TemporaryFile& temporary) {
    struct stat existing {};
    if (sys::fstatat(target.destDir, target.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        return failed(EEXIST);
    }
    if (errno != ENOENT) {
        const int error = errno;
        return publishFailed(target, error, temporary.stillThere());
    }
    if (sys::renameat(target.destDir, temporary.name().c_str(), target.destDir, target.name.c_str()) == 0) {
        temporary.published();
        return {};
    }
    const int error = errno;
    return publishFailed(target, error, temporary.stillThere());
}

Expected<void> FileCopier::publishFailed(Target& target, int error, bool stillThere) const {
    // The same errors also mean that our file or the folder vanished: the name is to blame only while both
    // are still there.
    struct stat folder {};
    const bool folderThere = sys::fstat(target.destDir, &folder) == 0 && folder.st_nlink > 0;
    if (mayBeRefusedName(error) && stillThere && folderThere) {
        return fail(Failure::of(Failure::Kind::NameRefused, nameRefusedReason, error));
    }
    return failed(error);
}

Expected<void> FileCopier::writeCopy(Target& target, int out, WriteBehind::FileWrite& write) {
    const int in = target.source.get();
    auto copied = m_data.copy(in, out, static_cast<std::uint64_t>(target.sourceStat.st_size),
                              {target.sourceStat.st_dev, target.destDevice}, write, target.progress);
    if (!copied) {
        return copied;
    }
    struct stat now {};
    if (sys::fstat(in, &now) != 0) {
        return failed(errno);
    }
    if (!sameStat(now, target.sourceStat)) {
        return fail(sourceChanged());
    }
    return keepAttributes(out, target.sourceStat, m_umask);
}

} // namespace carrytune
