#pragma once
// The mounted volumes a user would pick a destination from.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace carrytune {

struct Volume {
    std::string mountPoint; // "/", "/media/stick"
    std::string name;       // the label where it has one, else the device's name ("sdb1"), else the type
    std::string type;       // "ext4", "exfat", "fuseblk"
};

// Reads the volumes out of the text of /proc/self/mountinfo, sorted by mount point. Kept: "/" always, and the
// real file systems (on a block device, FUSE, network) mounted outside the system's own places (/proc, /sys,
// /dev, /run but /run/media, /snap, /boot/efi); left out: pseudo file systems (proc, cgroup, ...), tmpfs and
// ramfs. A mount point mounted over twice counts once. labels maps a device path ("/dev/sdb1") to its label.
struct DeviceLabel {
    std::string device;
    std::string label;
};
std::vector<Volume> parseMountInfo(std::string_view mountInfo, const std::vector<DeviceLabel>& labels = {});

// The volumes of this system now: /proc/self/mountinfo with the labels of /dev/disk/by-label.
std::vector<Volume> listVolumes();

// The index of the volume whose mount point holds path (the longest that does), or volumes.size() for none.
std::size_t volumeHolding(const std::vector<Volume>& volumes, std::string_view path);

// True when folder is path or a folder above it: "/a" holds "/a/b" but not "/ab".
bool folderHolds(std::string_view folder, std::string_view path);

} // namespace carrytune
