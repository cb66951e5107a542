/*
 * Builds the list of mounted volumes and finds the one a path lies on. listVolumes collects device
 * labels, reads the kernel's mount table and passes both to parseMountInfo, which splits each line
 * into fields, undoes the escapes, filters by type and place, and picks a display name.
 * volumeHolding then searches such a list, using the same folderHolds test as the place filter.
 */
#include "mounts.h"

#include "paths.h"
#include "textfile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <map>

namespace carrytune {
namespace {

// The size is written out: adding a name without raising it fails to compile, and removing one
// without lowering it leaves an empty string in the table.
constexpr std::array<std::string_view, 27> pseudoTypes{
    "autofs", "binfmt_misc", "bpf",      "cgroup",          "cgroup2",     "configfs",  "debugfs",
    "devpts", "devtmpfs",    "efivarfs", "fusectl",         "hugetlbfs",   "mqueue",    "nsfs",
    "proc",   "pstore",      "ramfs",    "rpc_pipefs",      "securityfs",  "selinuxfs", "squashfs",
    "sysfs",  "tmpfs",       "tracefs",  "fuse.gvfsd-fuse", "fuse.portal", "overlay"};

// Each place stands for everything below it as well. /run is handled in inSystemPlace because it
// has an exception.
constexpr std::array<std::string_view, 6> systemPlaces{"/proc", "/sys",      "/dev",
                                                       "/snap", "/boot/efi", "/var/lib/docker"};

// mountinfo writes space, tab, newline and backslash as \ooo.
std::string unescapeOctal(std::string_view field) {
    const auto octal = [&](std::size_t at) { return field[at] >= '0' && field[at] <= '7'; };
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // The length test must come first, as octal indexes the field unchecked.
        if (field[i] == '\\' && i + 3 < field.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a space. The result is not scanned again, so a
            // decoded backslash can't start another escape.
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// udev writes unsafe bytes of a label as \xHH.
std::string unescapeHex(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The casts matter: isxdigit is undefined for a negative char, which a byte of a UTF-8
        // label can be.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 3]))) {
            // "My\x20Disk" passes "20" to strtol in base 16, giving 32, a space.
            out += static_cast<char>(std::strtol(std::string(text.substr(i + 2, 2)).c_str(), nullptr, 16));
            i += 3;
            continue;
        }
        out += text[i];
    }
    return out;
}

// Runs of spaces give no empty fields. The fields are views into line, so its text must outlive
// them.
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (start < line.size()) {
        const auto end = std::min(line.find(' ', start), line.size());
        if (end > start) {
            fields.push_back(line.substr(start, end - start));
        }
        start = end + 1;
    }
    return fields;
}

bool inSystemPlace(std::string_view mountPoint) {
    // "/run/user/1000" is refused here, while "/run/media/ann/stick" goes on to the table below.
    if (folderHolds("/run", mountPoint) && !folderHolds("/run/media", mountPoint)) {
        return true;
    }
    return std::any_of(systemPlaces.begin(), systemPlaces.end(),
                       [&](std::string_view place) { return folderHolds(place, mountPoint); });
}

bool realFileSystem(std::string_view type, std::string_view source) {
    // Has to precede the broader rules: "fuse.portal" would pass as FUSE, and a squashfs image on
    // "/dev/loop0" as a block device.
    if (std::find(pseudoTypes.begin(), pseudoTypes.end(), type) != pseudoTypes.end()) {
        return false;
    }
    // A source under /dev/ is enough whatever the type, so disk file systems need no entry here.
    // The named types are those whose source may be something else, such as a server's export or a
    // pool.
    return source.starts_with("/dev/") || type.starts_with("fuse") || type == "nfs" || type == "nfs4" ||
           type == "cifs" || type == "smb3" || type == "9p" || type == "virtiofs" || type == "btrfs" ||
           type == "zfs";
}

} // namespace

bool folderHolds(std::string_view folder, std::string_view path) {
    // The general rule expects a slash right after the prefix, which fails for the root: in
    // "/home" the character after "/" is "h".
    if (folder == "/") {
        return path.starts_with('/');
    }
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

std::vector<Volume> parseMountInfo(std::string_view mountInfo, const std::vector<DeviceLabel>& labels) {
    std::map<std::string, Volume> byMountPoint; // a later mount over the same place replaces the earlier
    for (const auto line : splitTextLines(mountInfo)) {
        const auto fields = splitFields(line);
        // The number of optional fields before "-" varies, so type and source are counted from it.
        // In "36 35 8:17 / /mnt/a rw shared:1 - ext4 /dev/sdb1 rw", field 4 is "/mnt/a", and the
        // two after "-" are "ext4" and "/dev/sdb1".
        const auto separator = std::find(fields.begin(), fields.end(), "-");
        if (fields.size() < 5 || separator == fields.end() || fields.end() - separator < 3) {
            continue;
        }
        const std::string mountPoint = unescapeOctal(fields[4]);
        const std::string type = unescapeOctal(separator[1]);
        const std::string source = unescapeOctal(separator[2]);
        if (mountPoint != "/" && (!realFileSystem(type, source) || inSystemPlace(mountPoint))) {
            // A mount that is left out still hides an earlier one at the same place: tmpfs mounted
            // over an ext4 "/mnt/a" removes that volume from the result.
            byMountPoint.erase(mountPoint);
            continue;
        }
        std::string name;
        for (const auto& known : labels) {
            if (known.device == source) {
                name = known.label;
            }
        }
        if (name.empty()) {
            // Without a label, "/dev/sdb1" is shown as "sdb1" and an NFS share as "nfs".
            name = source.starts_with("/dev/") ? std::string(extractFileName(source)) : type;
        }
        byMountPoint[mountPoint] = Volume{mountPoint, name, type};
    }
    std::vector<Volume> volumes;
    // Walking the map gives the volumes in mount point order.
    for (auto& [mountPoint, volume] : byMountPoint) {
        volumes.push_back(std::move(volume));
    }
    return volumes;
}

std::vector<Volume> listVolumes() {
    std::vector<DeviceLabel> labels;
    const std::string labelFolder = "/dev/disk/by-label";
    if (DIR* dir = ::opendir(labelFolder.c_str())) {
        while (const dirent* item = ::readdir(dir)) {
            const std::string entry = item->d_name;
            if (entry == "." || entry == "..") {
                continue;
            }
            char resolved[PATH_MAX];
            // The entries are links named after the label; resolving one gives the device path
            // that is compared with a mount's source.
            if (::realpath((labelFolder + "/" + entry).c_str(), resolved) != nullptr) {
                labels.push_back({resolved, unescapeHex(entry)});
            }
        }
        ::closedir(dir);
    }
    std::string text;
    if (!readWholeFile("/proc/self/mountinfo", text)) {
        // Without the mount table, the root alone is offered, with no type.
        return {Volume{"/", "/", ""}};
    }
    return parseMountInfo(text, labels);
}

std::size_t volumeHolding(const std::vector<Volume>& volumes, std::string_view path) {
    std::size_t best = volumes.size();
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        // For "/media/stick/a.mp3" both "/" and "/media/stick" match, and the longer one wins, 12
        // characters against 1.
        if (folderHolds(volumes[i].mountPoint, path) &&
            (best == volumes.size() || volumes[i].mountPoint.size() > volumes[best].mountPoint.size())) {
            best = i;
        }
    }
    return best;
}

} // namespace carrytune
