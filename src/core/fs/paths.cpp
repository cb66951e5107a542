/*
 * Answers file or directory by one fstatat, and cuts paths at their last "." and "/" as plain
 * text, without asking the file system. The string_view results point into the caller's bytes and
 * must not outlive them.
 */
#include "fs/paths.h"

#include "fs/syscalls.h"

#include <fcntl.h>
#include <sys/stat.h>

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
    // In "a.d/b" the dot at 1 comes before the slash at 3, so it belongs to a folder's name.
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
    // For "/c" the cut below would give an empty string, not the root.
    if (slash == 0) {
        return "/";
    }
    return std::string(path.substr(0, slash));
}

std::string lowerCase(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lowered;
}

} // namespace carrytune
