/*
 * Checks recorded copies one after another against their digests. verifyAll goes through what add
 * stored, in that order, and shares one DeviceReadBack among the calls to check. check opens a
 * copy, confirms its device and inode, reads it back and either passes it or gives a reason, which
 * verifyAll pairs with the copy's entry. A stop travels apart from the reasons, through a flag.
 */
#include "run/copyverifier.h"

#include "fs/readback.h"
#include "fs/syscalls.h"
#include "fs/unique_fd.h"
#include "run/runmessages.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

namespace carrytune {
namespace {

// The reason a copy failed its check, removing it when it is still the file the run made; none when it
// passed.
std::optional<std::string> check(const std::string& path, FileId file, ContentDigest digest,
                                 DeviceReadBack& readBack, const StopRequest* stop, bool& stopped) {
    const UniqueFd fd(sys::openat(AT_FDCWD, path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    struct stat st {};
    if (!fd || sys::fstat(fd.get(), &st) != 0 || FileId{st.st_dev, st.st_ino} != file) {
        return messages::copyGoneReason();
    }
    const auto read = readBack.fromDevice(fd.get(), stop);
    // Looked at before the digest: a stopped read has none to compare and would otherwise fall
    // through to the removal below. An empty reason also means passed, so the caller must test
    // stopped first.
    if (!read && read.error().isStop()) {
        stopped = true;
        return std::nullopt;
    }
    if (read && *read == digest) {
        return std::nullopt;
    }
    // Still ours? Only then removed: a file put in its place meanwhile is someone else's.
    struct stat now {};
    if (sys::fstatat(AT_FDCWD, path.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        FileId{now.st_dev, now.st_ino} == file) {
        // For "/m/a.mp3" the folder is "/m/" and the name unlinked in it "a.mp3"; the slash is
        // kept so that a file in the root gives "/" and not an empty path.
        const auto slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        const UniqueFd dir(sys::openat(AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir) {
            sys::unlinkat(dir.get(), path.c_str() + (slash == std::string::npos ? 0 : slash + 1), 0);
        }
    }
    return read ? messages::readsBackDifferentReason() : messages::unreadableCopyReason(read.error().text);
}

} // namespace

void CopyVerifier::add(std::string path, FileId file, std::size_t entry, ContentDigest digest) {
    m_copies.push_back({std::move(path), file, entry, digest});
}

Expected<std::vector<CopyVerifier::Failed>>
CopyVerifier::verifyAll(const StopRequest* stop, const std::function<void(std::size_t done)>& told) {
    DeviceReadBack readBack;
    std::vector<Failed> failed;
    for (std::size_t index = 0; index < m_copies.size(); ++index) {
        const Copy& copy = m_copies[index];
        // A null pointer or an empty StopRequest never stops the loop.
        bool stopped = (stop != nullptr && *stop && (*stop)());
        auto reason =
            stopped ? std::nullopt : check(copy.path, copy.file, copy.digest, readBack, stop, stopped);
        if (stopped) {
            return fail(Failure::stopped());
        }
        if (reason) {
            failed.push_back({copy.entry, std::move(*reason)});
        }
        if (told) {
            told(index + 1);
        }
    }
    return failed;
}

} // namespace carrytune
