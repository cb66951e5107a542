/*
 * Filters a list of mounts down to the volumes worth offering, and finds which of them a path lies
 * on. Each mount is judged by its type and device, then by its place, and the survivors gather in
 * a map keyed by mount point, which gives both the sorting and the replacing of earlier mounts.
 * The prefix test on whole path components serves both the place filter and the search for a
 * path's volume.
 */
#include "fs/mounts.h"

#include "fs/paths.h"

#include <algorithm>
#include <array>
#include <map>

namespace carrytune {
namespace {

constexpr std::array<std::string_view, 27> pseudoTypes{
    "autofs", "binfmt_misc", "bpf",      "cgroup",          "cgroup2",     "configfs",  "debugfs",
    "devpts", "devtmpfs",    "efivarfs", "fusectl",         "hugetlbfs",   "mqueue",    "nsfs",
    "proc",   "pstore",      "ramfs",    "rpc_pipefs",      "securityfs",  "selinuxfs", "squashfs",
    "sysfs",  "tmpfs",       "tracefs",  "fuse.gvfsd-fuse", "fuse.portal", "overlay"};

constexpr std::array<std::string_view, 6> systemPlaces{"/proc", "/sys",      "/dev",
                                                       "/snap", "/boot/efi", "/var/lib/docker"};

bool inSystemPlace(std::string_view mountPoint) {
    if (folderHolds("/run", mountPoint) && !folderHolds("/run/media", mountPoint)) {
        return true;
    }
    return std::any_of(systemPlaces.begin(), systemPlaces.end(),
                       [&](std::string_view place) { return folderHolds(place, mountPoint); });
}

bool realFileSystem(std::string_view type, std::string_view device) {
    // This goes first because the tests below would let some of these through: "fuse.portal"
    // starts with "fuse", and a squashfs image can sit on a /dev/ device.
    if (std::find(pseudoTypes.begin(), pseudoTypes.end(), type) != pseudoTypes.end()) {
        return false;
    }
    return device.starts_with("/dev/") || type.starts_with("fuse") || type == "nfs" || type == "nfs4" ||
           type == "cifs" || type == "smb3" || type == "9p" || type == "virtiofs" || type == "btrfs" ||
           type == "zfs";
}

std::string nameOf(const MountEntry& mount) {
    if (!mount.label.empty()) {
        return mount.label;
    }
    if (mount.device.starts_with("/dev/")) {
        return std::string(extractFileName(mount.device));
    }
    return mount.type;
}

} // namespace

bool folderHolds(std::string_view folder, std::string_view path) {
    // The root already ends in its slash, so the test below would look for a second one and refuse
    // "/a".
    if (folder == "/") {
        return path.starts_with('/');
    }
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

std::vector<Volume> pickVolumes(const std::vector<MountEntry>& mounts) {
    std::map<std::string, Volume> byMountPoint; // a later mount over the same place replaces the earlier
    for (const auto& mount : mounts) {
        if (mount.mountPoint != "/" &&
            (!realFileSystem(mount.type, mount.device) || inSystemPlace(mount.mountPoint))) {
            // Skipping alone would leave an earlier volume listed that this mount now hides.
            byMountPoint.erase(mount.mountPoint);
            continue;
        }
        byMountPoint[mount.mountPoint] = Volume{mount.mountPoint, nameOf(mount), mount.type};
    }
    byMountPoint.try_emplace("/", Volume{"/", "/", ""});
    std::vector<Volume> volumes;
    for (auto& [mountPoint, volume] : byMountPoint) {
        volumes.push_back(std::move(volume));
    }
    return volumes;
}

std::size_t volumeHolding(const std::vector<Volume>& volumes, std::string_view path) {
    std::size_t best = volumes.size();
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        // With "/" and "/media/stick", the path "/media/stick/a" fits both, and 12 characters beat
        // 1.
        if (folderHolds(volumes[i].mountPoint, path) &&
            (best == volumes.size() || volumes[i].mountPoint.size() > volumes[best].mountPoint.size())) {
            best = i;
        }
    }
    return best;
}

} // namespace carrytune
