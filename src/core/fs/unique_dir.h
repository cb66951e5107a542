#pragma once
// A directory stream that closes itself.
//
// Owns at most one DIR*; moving hands it over, destruction closes it. Opening through a descriptor
// (fromFd) takes the descriptor over, also when fdopendir fails, so the caller never closes it twice.

#include <cerrno>
#include <dirent.h>
#include <unistd.h>
#include <utility>

namespace carrytune {

class UniqueDir {
public:
    UniqueDir() = default;
    explicit UniqueDir(DIR* dir) : m_dir(dir) {}
    UniqueDir(UniqueDir&& other) noexcept : m_dir(std::exchange(other.m_dir, nullptr)) {}
    UniqueDir& operator=(UniqueDir&& other) noexcept {
        if (this != &other) {
            reset(std::exchange(other.m_dir, nullptr));
        }
        return *this;
    }
    UniqueDir(const UniqueDir&) = delete;
    UniqueDir& operator=(const UniqueDir&) = delete;
    ~UniqueDir() { reset(); }

    // A stream over the open folder fd, which it owns from now on; empty (with errno set) on failure.
    static UniqueDir fromFd(int fd) {
        DIR* dir = ::fdopendir(fd);
        if (dir == nullptr && fd >= 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
        }
        return UniqueDir(dir);
    }

    DIR* get() const { return m_dir; }
    explicit operator bool() const { return m_dir != nullptr; }

    // Closes the held stream, if any, and holds dir instead.
    void reset(DIR* dir = nullptr) {
        if (m_dir != nullptr) {
            ::closedir(m_dir);
        }
        m_dir = dir;
    }

private:
    DIR* m_dir = nullptr;
};

} // namespace carrytune
