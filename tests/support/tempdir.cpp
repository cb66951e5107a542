/*
 * Scratch folders and file helpers for tests, built on POSIX calls. TempDir takes its folder from
 * mkdtemp and gives it to removeTree when destroyed; writeFile calls makeFolders first, so a test
 * can name a nested path at once. Failed writes and time changes fail the test, while unreadable
 * files and folders just come back empty.
 */
#include "tempdir.h"

#include "fs/unique_dir.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace carrytune::test {

TempDir::TempDir(const std::string& parent) {
    std::string base = parent;
    if (base.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    }
    std::string pattern = base + "/carrytune-test-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp under " << base << ": " << std::strerror(errno);
    }
    m_path = pattern;
}

TempDir::~TempDir() {
    removeTree(m_path);
}

void makeFolders(const std::string& path) {
    // For "/a/b/c" the loop makes "/", "/a" and "/a/b", and the call after it the whole path.
    // Results are ignored because mkdir also fails on a folder that already exists.
    for (std::size_t slash = 1; slash != std::string::npos; slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0755);
    }
    ::mkdir(path.c_str(), 0755);
}

void writeFile(const std::string& path, const std::string& bytes) {
    const auto slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        makeFolders(path.substr(0, slash));
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << "writing " << path;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<std::string> listFolder(const std::string& path) {
    std::vector<std::string> names;
    if (const UniqueDir dir(::opendir(path.c_str())); dir) {
        while (const dirent* entry = ::readdir(dir.get())) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// FTW_DEPTH visits a folder after its content, since remove() fails on a folder that isn't empty.
// FTW_PHYS keeps links from being followed, FTW_MOUNT keeps the walk on one file system, and the
// callback's 0 lets it go on past an entry that can't be removed.
void removeTree(const std::string& path) {
    if (path.empty()) {
        return;
    }
    ::nftw(
        path.c_str(),
        [](const char* name, const struct stat*, int, struct FTW*) { return ::remove(name) == 0 ? 0 : 0; },
        16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

void setModificationTime(const std::string& path, long seconds, long nanoseconds) {
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

std::string noiseBytes(std::size_t size, unsigned seed) {
    // A small linear congruential generator: different bytes for each seed, the same on every run.
    std::string bytes(size, '\0');
    unsigned state = seed + 1;
    for (auto& byte : bytes) {
        // Unsigned overflow wraps, and the top byte is taken because the low bits of such a
        // generator repeat soonest. Seed 0 starts at state 1 and gives 0x41 first; seed 1 gives
        // 0x83.
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

} // namespace carrytune::test
