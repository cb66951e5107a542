#include "copy/folderlock.h"

#include "fs/syscalls.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>

namespace carrytune {

Expected<FolderLock> FolderLock::take(int dir, const std::function<void()>& waiting,
                                      const std::function<bool()>& stop) {
    UniqueFd fd(sys::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) {
        return fail(Failure::system(errno));
    }
    bool told = false;
    // Not a blocking flock: the wait must end at a stop, and a signal's EINTR is retried by the seam.
    while (sys::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) {
            return FolderLock(std::move(fd)); // refused here: nothing to wait for
        }
        if (!told) {
            told = true;
            if (waiting) {
                waiting();
            }
        }
        if (stop && stop()) {
            return fail(Failure::stopped());
        }
        std::this_thread::sleep_for(retryInterval);
    }
    return FolderLock(std::move(fd));
}

} // namespace carrytune
