#pragma once
// A copy's attributes: the source's permission bits and modification time, kept where the destination can
// hold them. A file system that refuses them (EPERM, EOPNOTSUPP, EINVAL, ENOSYS: FAT has no permission bits)
// still gets the data and nothing is said; any other failure there (an I/O error) is a System failure that
// says which attribute could not be kept ("could not keep the modification time: Input/output error").

#include "base/failure.h"

#include <optional>
#include <sys/stat.h>
#include <sys/types.h>

namespace carrytune {

// The bits of a mode a copy carries over.
inline constexpr mode_t permissionBits = 0777;

// Gives the file open as out the permission bits and the access and modification times of source. umask:
// the one out was created under, with source's bits; when unknown, the bits are set whatever they are.
Expected<void> keepAttributes(int out, const struct stat& source, std::optional<mode_t> umask);

// The process's umask as /proc/self/status shows it ("Umask:" line, Linux 4.7 and later), read from
// statusPath; nothing when it can't be read. Reading it this way leaves it alone for other threads.
std::optional<mode_t> readUmask(const char* statusPath = "/proc/self/status");

} // namespace carrytune
