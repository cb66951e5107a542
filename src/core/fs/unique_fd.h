#pragma once
// A file descriptor that closes itself.
//
// Owns at most one descriptor; moving hands it over, destruction closes it. close() errors are not reported
// from the destructor: callers that need to know (a file just written) call close() themselves.

#include "base/failure.h"

#include <utility>

namespace carrytune {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset(std::exchange(other.m_fd, -1));
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    explicit operator bool() const { return valid(); }

    // Closes the held descriptor, if any, and holds fd instead.
    void reset(int fd = -1);
    // Closes the held descriptor (none held: nothing to do); a System failure with close()'s errno.
    Expected<void> close();

private:
    int m_fd = -1;
};

} // namespace carrytune
