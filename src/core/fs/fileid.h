#pragma once
// A file or folder as the file system knows it: its device and inode.

#include <cstddef>
#include <functional>
#include <sys/types.h>

namespace carrytune {

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId& other) const { return device == other.device && inode == other.inode; }
};

struct FileIdHash {
    std::size_t operator()(const FileId& id) const {
        return std::hash<dev_t>()(id.device) * 31 + std::hash<ino_t>()(id.inode);
    }
};

} // namespace carrytune
