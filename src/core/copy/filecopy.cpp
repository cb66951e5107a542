#include "copy/filecopy.h"

#include "copy/attributes.h"
#include "fs/pseudofs.h"
#include "fs/syscalls.h"
#include "fs/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace carrytune {

// What one copy works on: the opened source and the destination folder with the name to publish.
struct FileCopier::Target {
    UniqueFd source;
    struct stat sourceStat {};
    int destDir = -1;
    FileId destFolder;
    const std::string& name;
    const CopyProgress& progress;
    int sourceDir = -1;
    const std::string& sourcePath;
};

namespace {

tl::unexpected<Failure> failed(int error) {
    return fail(Failure::system(error));
}

bool operator==(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The change time as well as the modification time: a tag editor that rewrites a file in place and puts
// its modification time back still changes the change time, which no program can set.
bool sameStat(const struct stat& a, const struct stat& b) {
    return a.st_size == b.st_size && a.st_mtim == b.st_mtim && a.st_ctim == b.st_ctim;
}

// The text of a source refused for lying on a pseudo file system.
constexpr const char* notStoredReason = "not a regular file on a storage device";

// How many copies may be held for their names at once: each holds a descriptor, and the process needs most
// of its share for everything else.
std::size_t mostHeld() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return 1024;
    }
    return std::clamp<std::size_t>(static_cast<std::size_t>(limit.rlim_cur / 4), 16, 1024);
}

} // namespace

// Without /proc the umask stays unknown: rather than set and restore it (which races with any other thread
// creating files meanwhile), every copy then sets its permission bits itself, a call more per file.
FileCopier::FileCopier(const WriteBehind::Limits& limits)
    : m_umask(readUmask()), m_writeBehind(limits), m_mostHeld(mostHeld()) {}

// Copies still held go unnamed: their files vanish with their descriptors, their temporary files are removed.
FileCopier::~FileCopier() {
    m_held.clear();
    closeTemporaryFolder();
}

void FileCopier::useFolder(int destDir, FileId folder) {
    if (m_swept.insert(folder).second) {
        removeStaleTemporaries(destDir);
    }
}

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
    publishHeld(); // what write() held goes first, to its own hook
    Expected<void> outcome;
    const auto own = [&outcome](std::size_t, const Expected<void>& published) { outcome = published; };
    PublishedHook hook = std::exchange(m_publishedHook, own);
    const auto written = write(sourceDir, source, destDir, destFolder, name, 0, progress);
    if (written && *written == Written::Held) {
        publishHeld();
    }
    m_publishedHook = std::move(hook);
    closeTemporaryFolder();
    if (!written) {
        return fail(written.error());
    }
    return outcome;
}

Expected<FileCopier::Written> FileCopier::write(int sourceDir, const std::string& source, int destDir,
                                                FileId destFolder, const std::string& name, std::size_t token,
                                                const CopyProgress& progress) {
    Target target{{}, {}, destDir, destFolder, name, progress, sourceDir, source};
    if (auto opened = openSource(target); !opened) {
        return fail(opened.error());
    }
    useFolder(destDir, destFolder);
    if (!makeRoomFor(target)) {
        return fail(Failure::stopped());
    }
    auto held = writeHeld(target);
    if (!held) {
        return fail(held.error());
    }
    held->token = token;
    if (held->onDevice) {
        if (auto named = giveName(destDir, destFolder.device, *held); !named) {
            return fail(named.error());
        }
        return Written::Published;
    }
    if (auto kept = hold(target, std::move(*held)); !kept) {
        return fail(kept.error());
    }
    return Written::Held;
}

bool FileCopier::holding(const std::string& name) const {
    return std::any_of(m_held.begin(), m_held.end(), [&name](const Held& held) { return held.name == name; });
}

Expected<void> FileCopier::openSource(Target& target) {
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer; it changes nothing for a regular file.
    target.source.reset(sys::openat(target.sourceDir, target.sourcePath.c_str(),
                                    O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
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
    if (storesNoFiles(target.source.get(), target.sourceStat.st_dev)) {
        return fail(Failure::of(Failure::Kind::NoSuchFile, notStoredReason));
    }
    return {};
}

bool FileCopier::makeRoomFor(const Target& target) {
    if (m_held.empty()) {
        return true;
    }
    const auto size = static_cast<std::uint64_t>(target.sourceStat.st_size);
    const bool joins = m_heldFolder == target.destFolder &&
                       m_heldBytes + size <= m_writeBehind.bound(target.destFolder.device) &&
                       m_held.size() < m_mostHeld &&
                       std::chrono::steady_clock::now() - m_heldSince < holdTime;
    return joins || publishHeld();
}

Expected<void> FileCopier::hold(const Target& target, Held held) {
    if (m_held.empty()) {
        m_heldDir.reset(::fcntl(target.destDir, F_DUPFD_CLOEXEC, 0));
        if (!m_heldDir) {
            return failed(errno); // out of descriptors: the copy goes unnamed
        }
        m_heldFolder = target.destFolder;
        m_heldSince = std::chrono::steady_clock::now();
    }
    m_heldBytes += held.size;
    m_held.push_back(std::move(held));
    if (m_heldBytes >= m_writeBehind.bound(target.destFolder.device)) {
        publishHeld();
    }
    return {};
}

Expected<FileCopier::Held> FileCopier::writeHeld(Target& target) {
    return m_devices[target.destFolder.device].publish == Publish::AnonymousTemporary ? writeAnonymous(target)
                                                                                      : writeNamed(target);
}

Expected<FileCopier::Held> FileCopier::writeAnonymous(Target& target) {
    const mode_t mode = target.sourceStat.st_mode & permissionBits;
    UniqueFd out(sys::openAnonymous(target.destDir, mode));
    if (!out) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOSYS) {
            m_devices[target.destFolder.device].publish = Publish::NamedTemporary;
            return writeNamed(target);
        }
        return failed(errno);
    }
    auto write = m_writeBehind.beginFile(out.get(), target.destDir, target.destFolder.device);
    if (auto written = writeCopy(target, out.get(), write); !written) {
        return fail(written.error()); // the anonymous file vanishes when out closes
    }
    if (auto ended = write.endData(); !ended) {
        return fail(ended.error());
    }
    Held held;
    held.onDevice = write.dataOnDevice();
    write.kept();
    held.file = std::move(out);
    held.name = target.name;
    held.device = target.destFolder.device;
    held.size = static_cast<std::uint64_t>(target.sourceStat.st_size);
    held.mtime = target.sourceStat.st_mtim;
    return held;
}

Expected<FileCopier::Held> FileCopier::writeNamed(Target& target) {
    const auto folder = temporaryFolder(target);
    if (!folder) {
        return fail(folder.error());
    }
    auto created = TemporaryFile::create(*folder, target.sourceStat.st_mode & permissionBits);
    if (!created) {
        return fail(created.error());
    }
    Held held;
    held.temporary.emplace(std::move(*created));
    TemporaryFile& temporary = *held.temporary;
    const Device& device = m_devices[target.destFolder.device];
    if (device.publish == Publish::NamedTemporary && !device.renameProbed) {
        probeRename(target.destFolder.device, temporary);
    }
    // From here every way out but publishing removes the temporary file (its destructor).
    auto write = m_writeBehind.beginFile(temporary.fd(), target.destDir, target.destFolder.device);
    if (auto written = writeCopy(target, temporary.fd(), write); !written) {
        return fail(written.error());
    }
    if (auto ended = write.endData(); !ended) {
        return fail(ended.error());
    }
    held.onDevice = write.dataOnDevice();
    write.kept();
    // A FUSE file system reports late write errors here; exfat-fuse writes the file's entry out here too,
    // before the settle that takes it to the device.
    if (auto closed = temporary.closeWriter(); !closed) {
        return fail(closed.error());
    }
    held.name = target.name;
    held.device = target.destFolder.device;
    held.size = static_cast<std::uint64_t>(target.sourceStat.st_size);
    held.mtime = target.sourceStat.st_mtim;
    return held;
}

Expected<int> FileCopier::temporaryFolder(const Target& target) {
    if (m_temporaryFolder && m_temporaryFolderOf == target.destFolder) {
        return m_temporaryFolder.get();
    }
    closeTemporaryFolder();
    auto folder = openTemporaryFolder(target.destDir);
    if (!folder) {
        return fail(folder.error());
    }
    m_temporaryFolder = std::move(*folder);
    m_temporaryParent.reset(::fcntl(target.destDir, F_DUPFD_CLOEXEC, 0));
    m_temporaryFolderOf = target.destFolder;
    return m_temporaryFolder.get();
}

void FileCopier::closeTemporaryFolder() {
    if (!m_temporaryFolder) {
        return;
    }
    m_temporaryFolder.reset();
    if (m_temporaryParent) {
        removeTemporaryFolder(m_temporaryParent.get());
        m_temporaryParent.reset();
    }
}

bool FileCopier::storesNoFiles(int fd, dev_t device) {
    const auto [known, added] = m_pseudoDevices.try_emplace(device, false);
    if (added) {
        known->second = onPseudoFileSystem(fd);
    }
    return known->second;
}

Expected<void> FileCopier::writeCopy(Target& target, int out, WriteBehind::FileWrite& write) {
    const int in = target.source.get();
    auto copied = m_data.copy(in, out, static_cast<std::uint64_t>(target.sourceStat.st_size),
                              {target.sourceStat.st_dev, target.destFolder.device}, write, target.progress);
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
    // A file put in the source's place meanwhile (written beside it and renamed over it) is what the
    // playlist names now, not what was copied.
    struct stat named {};
    if (sys::fstatat(target.sourceDir, target.sourcePath.c_str(), &named, 0) != 0 ||
        named.st_dev != now.st_dev || named.st_ino != now.st_ino) {
        return fail(sourceChanged());
    }
    return keepAttributes(out, target.sourceStat, m_umask);
}

} // namespace carrytune
