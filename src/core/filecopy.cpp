#include "filecopy.h"

#include "syscalls.h"
#include "unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/random.h>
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

constexpr mode_t permissionBits = 0777;

CopyResult failed(int error) {
    return {CopyResult::Status::Failed, error, std::strerror(error)};
}
CopyResult interrupted() {
    return {CopyResult::Status::Interrupted, 0, {}};
}
bool isOk(const CopyResult& result) {
    return result.status == CopyResult::Status::Copied;
}

// Errors meaning "this way of copying isn't available here", after which the next way is tried.
bool unsupported(int error) {
    return error == EXDEV || error == EOPNOTSUPP || error == EINVAL || error == ENOSYS || error == ENOTTY ||
           error == EPERM || error == EBADF;
}

// A temporary name that no playlist's file will carry, made of characters every file system accepts.
std::string temporaryName() {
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

// Creates a new temporary file in dir; answers the descriptor (invalid with errno set on failure).
UniqueFd createTemporary(int dir, std::string& name, mode_t mode) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        name = temporaryName();
        UniqueFd fd(::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode));
        if (fd || errno != EEXIST) {
            return fd;
        }
    }
    return UniqueFd();
}

} // namespace

FileCopier::FileCopier() {
    // The umask can only be read by setting it; this happens once, before any file is created.
    m_umask = ::umask(022);
    ::umask(m_umask);
}

FileCopier::~FileCopier() = default;

FileCopier::Publish FileCopier::publishMethod(int destDir) const {
    struct stat st {};
    if (::fstat(destDir, &st) != 0) {
        return Publish::AnonymousTemporary;
    }
    const auto found = m_publish.find(st.st_dev);
    return found == m_publish.end() ? Publish::AnonymousTemporary : found->second;
}

CopyResult FileCopier::copy(int sourceDir, const std::string& source, int destDir, const std::string& name,
                            const CopyProgress& progress) {
    struct stat destStat {};
    if (::fstat(destDir, &destStat) != 0) {
        return failed(errno);
    }
    return copy(sourceDir, source, destDir, destStat.st_dev, name, progress);
}

CopyResult FileCopier::copy(int sourceDir, const std::string& source, int destDir, dev_t destDevice,
                            const std::string& name, const CopyProgress& progress) {
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer; it changes nothing for a regular file.
    Target target{UniqueFd(::openat(sourceDir, source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)),
                  {},
                  destDir,
                  destDevice,
                  name,
                  progress};
    if (!target.source) {
        return failed(errno);
    }
    if (::fstat(target.source.get(), &target.sourceStat) != 0) {
        return failed(errno);
    }
    if (S_ISDIR(target.sourceStat.st_mode)) {
        return failed(EISDIR);
    }
    if (!S_ISREG(target.sourceStat.st_mode)) {
        return {CopyResult::Status::Failed, EINVAL, "Not a regular file"};
    }

    switch (m_publish.try_emplace(target.destDevice, Publish::AnonymousTemporary).first->second) {
    case Publish::AnonymousTemporary:
        return copyAnonymous(target);
    case Publish::NamedTemporary:
        return copyNamed(target);
    case Publish::ExclusiveCreate:
        return copyExclusive(target);
    }
    return failed(EINVAL);
}

CopyResult FileCopier::copyAnonymous(Target& target) {
    const mode_t mode = target.sourceStat.st_mode & permissionBits;
    UniqueFd out(sys::openAnonymous(target.destDir, mode));
    if (!out) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
            m_publish[target.destDevice] = Publish::NamedTemporary;
            return copyNamed(target);
        }
        return failed(errno);
    }
    auto result = writeCopy(target, out.get());
    if (!isOk(result)) {
        return result; // the anonymous file vanishes when out closes
    }

    // Linking through /proc needs no privilege; AT_EMPTY_PATH is the way where /proc isn't mounted.
    char procPath[64];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", out.get());
    if (::linkat(AT_FDCWD, procPath, target.destDir, target.name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return {};
    }
    if (errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0 &&
        ::linkat(out.get(), "", target.destDir, target.name.c_str(), AT_EMPTY_PATH) == 0) {
        return {};
    }
    return failed(errno);
}

CopyResult FileCopier::copyNamed(Target& target) {
    std::string temporary;
    UniqueFd out = createTemporary(target.destDir, temporary, target.sourceStat.st_mode & permissionBits);
    if (!out) {
        return failed(errno);
    }
    // Some file systems (FUSE ones without rename flags) refuse RENAME_NOREPLACE with EINVAL whatever the
    // name; learn that once by renaming our own temporary file, so that later an EINVAL means the name was
    // refused.
    if (!m_renameProbed[target.destDevice]) {
        std::string probe = temporaryName();
        if (::renameat2(target.destDir, temporary.c_str(), target.destDir, probe.c_str(), RENAME_NOREPLACE) ==
            0) {
            m_renameProbed[target.destDevice] = true;
            temporary = std::move(probe);
        } else if (unsupported(errno)) {
            ::unlinkat(target.destDir, temporary.c_str(), 0);
            m_publish[target.destDevice] = Publish::ExclusiveCreate;
            return copyExclusive(target);
        }
        // Any other error: keep the first name and probe again next time.
    }
    const auto removeTemporary = [&] { ::unlinkat(target.destDir, temporary.c_str(), 0); };
    auto result = writeCopy(target, out.get());
    if (!isOk(result)) {
        removeTemporary();
        return result;
    }
    if (const int error = out.close(); error != 0) {
        removeTemporary();
        return failed(error);
    }
    if (::renameat2(target.destDir, temporary.c_str(), target.destDir, target.name.c_str(),
                    RENAME_NOREPLACE) != 0) {
        const int error = errno;
        removeTemporary();
        return failed(error);
    }
    return {};
}

CopyResult FileCopier::copyExclusive(Target& target) {
    UniqueFd out(::openat(target.destDir, target.name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                          target.sourceStat.st_mode & permissionBits));
    if (!out) {
        return failed(errno);
    }
    const auto removeFinal = [&] { ::unlinkat(target.destDir, target.name.c_str(), 0); };
    auto result = writeCopy(target, out.get());
    if (!isOk(result)) {
        out.reset();
        removeFinal();
        return result;
    }
    if (const int error = out.close(); error != 0) {
        removeFinal();
        return failed(error);
    }
    return {};
}

CopyResult FileCopier::writeCopy(Target& target, int out) {
    auto result = copyData(target.source.get(), out, static_cast<std::uint64_t>(target.sourceStat.st_size),
                           {target.sourceStat.st_dev, target.destDevice}, target.progress);
    if (isOk(result)) {
        keepAttributes(out, target.sourceStat);
    }
    return result;
}

void FileCopier::keepAttributes(int out, const struct stat& source) const {
    // Best effort: a file system that can't hold them (FAT has no permission bits) still gets the data.
    const mode_t mode = source.st_mode & permissionBits;
    if ((mode & ~m_umask) != mode) {
        ::fchmod(out, mode);
    }
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    ::futimens(out, times);
}

CopyResult FileCopier::copyData(int in, int out, std::uint64_t size, std::pair<dev_t, dev_t> devices,
                                const CopyProgress& progress) {
    Methods& methods = m_methods[devices];
    if (methods.clone && size > 0) {
        if (::ioctl(out, FICLONE, in) == 0) {
            if (progress) {
                progress(size, size);
            }
            return {};
        }
        if (unsupported(errno)) {
            methods.clone = false;
        } // any other error: copy_file_range and the buffer will meet it again and report it
    }
    std::uint64_t done = 0;
    if (methods.copyFileRange) {
        for (;;) {
            const ssize_t copied = sys::copyFileRange(in, out, bufferSize);
            if (copied < 0) {
                if (done == 0 && unsupported(errno)) {
                    methods.copyFileRange = false;
                    break;
                }
                return failed(errno);
            }
            if (copied == 0) {
                if (done == 0 && size > 0) {
                    break; // some file systems answer 0 instead of an error: copy by hand
                }
                return {};
            }
            done += static_cast<std::uint64_t>(copied);
            if (progress && !progress(done, std::max(done, size))) {
                return interrupted();
            }
            if (size > 0 && done >= size) {
                return {}; // the size seen at open is copied; no call just to meet the end
            }
        }
    }
    return bufferedCopy(in, out, done, size, progress);
}

CopyResult FileCopier::bufferedCopy(int in, int out, std::uint64_t done, std::uint64_t size,
                                    const CopyProgress& progress) {
    if (!m_buffer) {
        m_buffer = std::make_unique<char[]>(bufferSize);
    }
    for (;;) {
        const ssize_t got = sys::read(in, m_buffer.get(), bufferSize);
        if (got < 0) {
            return failed(errno);
        }
        if (got == 0) {
            return {};
        }
        for (ssize_t written = 0; written < got;) {
            const ssize_t put =
                sys::write(out, m_buffer.get() + written, static_cast<std::size_t>(got - written));
            if (put < 0) {
                return failed(errno);
            }
            written += put;
        }
        done += static_cast<std::uint64_t>(got);
        if (progress && !progress(done, std::max(done, size))) {
            return interrupted();
        }
        if (size > 0 && done >= size) {
            return {};
        }
    }
}

} // namespace carrytune
