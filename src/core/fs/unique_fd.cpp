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

int UniqueFd::close() {
    if (m_fd < 0) {
        return 0;
    }
    const int result = ::close(std::exchange(m_fd, -1));
    return result == 0 || errno == EINTR ? 0 : errno;
}

} // namespace carrytune
