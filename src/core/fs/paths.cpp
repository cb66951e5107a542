/*
 * Answers questions about paths, mostly by looking for the last "/" or "." in the bytes. Only the
 * two existence checks and absolutePath ask the system; the extension and file name come back as
 * views into the caller's path, which must outlive them.
 */
#include "fs/paths.h"

#include "fs/syscalls.h"

#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace carrytune {

bool fileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && sys::fstatat(AT_FDCWD, path.c_str(), &st, 0) == 0 && !S_ISDIR(st.st_mode);
}

bool directoryExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && sys::fstatat(AT_FDCWD, path.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
}

std::string_view extractFileExt(std::string_view path) {
    const auto dot = path.rfind('.');
    if (dot == std::string_view::npos) {
        return {};
    }
    const auto slash = path.rfind('/');
    // A dot before the last slash belongs to a folder: in "a.d/b" the slash at 3 lies after the
    // dot at 1, so there is no extension.
    if (slash != std::string_view::npos && slash > dot) {
        return {};
    }
    return path.substr(dot);
}

std::string_view extractFileName(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string extractFileDir(std::string_view path) {
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return ".";
    }
    // Cutting at 0 would leave an empty string for "/c", not the root.
    if (slash == 0) {
        return "/";
    }
    return std::string(path.substr(0, slash));
}

std::string lowerCase(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        // Compared by range rather than with tolower, so the locale has no say and the bytes of
        // UTF-8 letters pass unchanged.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lowered;
}

std::string absolutePath(std::string_view path) {
    if (path.empty() || path.front() == '/') {
        return std::string(path);
    }
    // With a null buffer and size 0, glibc's getcwd allocates as much as the path needs; the
    // pointer frees it.
    const std::unique_ptr<char, void (*)(void*)> cwd(::getcwd(nullptr, 0), std::free);
    return cwd ? std::string(cwd.get()) + "/" + std::string(path) : std::string(path);
}

} // namespace carrytune
