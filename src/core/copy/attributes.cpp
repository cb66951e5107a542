#include "copy/attributes.h"

#include "fs/syscalls.h"
#include "fs/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace carrytune {
namespace {

// Errors by which a file system says it can't hold an attribute (FAT has no permission bits), as opposed to
// failing to write it (EIO).
bool cannotHold(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == EINVAL || error == ENOSYS;
}

// A failure to keep an attribute, said with what was kept: "could not keep the modification time: ...".
tl::unexpected<Failure> notKept(const char* what, int error) {
    return fail(
        Failure::system(error, std::string("could not keep the ") + what + ": " + std::strerror(error)));
}

} // namespace

Expected<void> keepAttributes(int out, const struct stat& source, std::optional<mode_t> umask) {
    // The file was made with the source's bits less the umask: only the bits the umask took need setting.
    const mode_t mode = source.st_mode & permissionBits;
    if ((!umask || (mode & ~*umask) != mode) && sys::fchmod(out, mode) != 0 && !cannotHold(errno)) {
        return notKept("permission bits", errno);
    }
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    if (sys::futimens(out, times) != 0 && !cannotHold(errno)) {
        return notKept("modification time", errno);
    }
    return {};
}

std::optional<mode_t> readUmask(const char* statusPath) {
    const UniqueFd fd(sys::openat(AT_FDCWD, statusPath, O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!fd) {
        return std::nullopt;
    }
    std::string text = "\n";
    char chunk[4096];
    while (text.size() < (1 << 16)) {
        const ssize_t got = sys::retryOnEintr([&] { return ::read(fd.get(), chunk, sizeof chunk); });
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        text.append(chunk, static_cast<std::size_t>(got));
    }
    auto at = text.find("\nUmask:");
    if (at == std::string::npos) {
        return std::nullopt;
    }
    at = text.find_first_not_of(" \t", at + 7);
    unsigned value = 0;
    const char* first = text.data() + std::min(at, text.size());
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value, 8);
    if (error != std::errc() || end == first || value > 0777) {
        return std::nullopt;
    }
    return static_cast<mode_t>(value);
}

} // namespace carrytune
