#pragma once
// The mounted volumes a user would pick a destination from, chosen out of the system's list of mounts (the
// window reads that list through Qt; nothing here reads the system).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace carrytune {

// One mount as the system lists it, in mount order.
struct MountEntry {
    std::string mountPoint; // "/media/stick"
    std::string device;     // "/dev/sdb1", "server:/export", "proc"
    std::string type;       // "exfat", "fuseblk", "tmpfs"
    std::string label;      // the file system's label, or empty
};

struct Volume {
    std::string mountPoint; // "/", "/media/stick"
    std::string name;       // the label where it has one, else the device's name ("sdb1"), else the type
    std::string type;       // "ext4", "exfat", "fuseblk"
};

// The volumes among mounts that a user would copy to, sorted by mount point. Kept: "/" always (named "/"
// when the list lacks it), and the real file systems (on a block device, FUSE, network) mounted outside the
// system's own places (/proc, /sys, /dev, /run but /run/media, /snap, /boot/efi); left out: pseudo file
// systems (proc, cgroup, ...), tmpfs and ramfs. A place mounted over counts once, as its last mount: a
// tmpfs mounted over a stick hides the stick.
std::vector<Volume> pickVolumes(const std::vector<MountEntry>& mounts);

// The index of the volume whose mount point holds path (the longest that does), or volumes.size() for none.
std::size_t volumeHolding(const std::vector<Volume>& volumes, std::string_view path);

// True when folder is path or a folder above it: "/a" holds "/a/b" but not "/ab".
bool folderHolds(std::string_view folder, std::string_view path);

} // namespace carrytune
