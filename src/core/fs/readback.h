#pragma once
// A file's data read back from the device it is on, not from the page cache, and hashed: to check that a
// copy is really on a stick, compare the answer with the digest of what was read from its source.
//
// The file's written data is flushed (fdatasync), its cached pages dropped (posix_fadvise DONTNEED), then
// it is read whole from its start (the descriptor's offset moves) and its pages dropped again. What this
// cannot see is said in docs/room.md: a device's own cache (a stick's controller may answer from its RAM), a
// FUSE file system's process (exfat-fuse reads the device through the kernel's cache of it), pages another
// process keeps mapped. A failure of any step is a Failure with the system's error; a stop, Stopped.

#include "base/contenthash.h"
#include "base/failure.h"
#include "base/stopcheck.h"

#include <cstddef>
#include <memory>

namespace carrytune {

class DeviceReadBack {
public:
    DeviceReadBack();
    ~DeviceReadBack();
    DeviceReadBack(const DeviceReadBack&) = delete;
    DeviceReadBack& operator=(const DeviceReadBack&) = delete;

    // The digest of the data of fd (open for reading) as the device holds it. Asks stop between chunks.
    Expected<ContentDigest> fromDevice(int fd, const StopRequest* stop = nullptr);
    // The digest of the data of fd as any read answers it, from the page cache where it is there.
    Expected<ContentDigest> asRead(int fd, const StopRequest* stop = nullptr);

    // The size of the read buffer, allocated at the first read and kept for the next.
    static constexpr std::size_t bufferSize = 1 << 20;

private:
    std::unique_ptr<char[]> m_buffer;
};

} // namespace carrytune
