#include "fs/unique_fd.h"

#include <cerrno>
#include <unistd.h>

namespace carrytune {

void UniqueFd::reset(int fd) {
    if (m_fd >= 0) {
        ::close(m_fd); // EINTR after close() on Linux still means closed: never retry
    }
    m_fd = fd;
}

Expected<void> UniqueFd::close() {
    if (m_fd < 0) {
        return {};
    }
    if (::close(std::exchange(m_fd, -1)) == 0 || errno == EINTR) {
        return {};
    }
    return fail(Failure::system(errno));
}

} // namespace carrytune
