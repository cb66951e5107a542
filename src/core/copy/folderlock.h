#pragma once
// One run at a time per destination folder: an flock on the folder, held from the run's first use of the
// folder to its end, so that two runs never give files names in one folder at once. Without it two runs into
// one exFAT stick replaced each other's copies: exFAT through FUSE has no rename that refuses a taken name,
// and each run's look-up found the name free an instant before the other's rename. The lock is the kernel's
// own, so it goes with a killed run. A second run waits for the first to end, saying so through waiting().
//
// A file system that refuses flock (some network ones) is not locked: the run goes on as before. See
// docs/publishing.md.

#include "base/failure.h"
#include "fs/unique_fd.h"

#include <chrono>
#include <functional>

namespace carrytune {

class FolderLock {
public:
    // How often a run waiting for another tries the lock again (and asks whether to stop).
    static constexpr std::chrono::milliseconds retryInterval{100};

    FolderLock() = default;

    // Locks the folder open as dir, through a descriptor of its own. While another process holds the lock,
    // calls waiting() once, then tries again every retryInterval until it gets the lock, or until stop()
    // answers true: a Stopped failure. A System failure when the folder can't be opened again.
    static Expected<FolderLock> take(int dir, const std::function<void()>& waiting,
                                     const std::function<bool()>& stop);

    // Lets the lock go (so does destruction).
    void release() { m_fd.reset(); }

private:
    explicit FolderLock(UniqueFd fd) : m_fd(std::move(fd)) {}

    UniqueFd m_fd; // locked, or not locked where flock is refused
};

} // namespace carrytune
