/*
 * Turns the text of a mountinfo file into mount entries and gives each the label of its device.
 * readMountTable reads the text whole, parseMountInfo splits it into lines and fields and decodes
 * them, and labelsByDevice follows the links in the label folder to build the map the entries are
 * matched against. The two sides meet on the device path, so both must be in plain decoded form by
 * then. No state is kept between calls.
 */
#include "fs/mounttable.h"

#include "fs/paths.h"
#include "fs/unique_dir.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>

namespace carrytune {
namespace {

// "a\040b" -> "a b": the kernel writes space, tab, newline and backslash in octal.
std::string unescaped(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto octal = [&](std::size_t k) { return field[k] >= '0' && field[k] <= '7'; };
        // The bound i + 3 < field.size() comes first, so octal() never reads past the end; a
        // backslash without three octal digits after it is kept as it stands. "\040" gives 0 * 64
        // + 4 * 8 + 0 = 32, a space.
        if (field[i] == '\\' && i + 3 < field.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// "My\x20Stick" -> "My Stick": udev writes a label's spaces and odd bytes so.
std::string hexUnescaped(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name.substr(i, 2) == "\\x" && i + 3 < name.size() &&
            std::isxdigit(static_cast<unsigned char>(name[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(name[i + 3]))) {
            // Both digits were checked above, so stoi can't throw here: "20" in base 16 is 32, a
            // space.
            out += static_cast<char>(std::stoi(std::string(name.substr(i + 2, 2)), nullptr, 16));
            i += 3;
        } else {
            out += name[i];
        }
    }
    return out;
}

// Splits at spaces and drops empty fields. The pieces are views into line, so they are valid only
// while its text lives.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t end = std::min(line.find(' ', at), line.size());
        if (end > at) {
            out.push_back(line.substr(at, end - at));
        }
        at = end + 1;
    }
    return out;
}

// The real path of each device that has a label, mapped to its label.
std::map<std::string, std::string> labelsByDevice() {
    std::map<std::string, std::string> labels;
    const std::string folder = "/dev/disk/by-label";
    UniqueDir dir(::opendir(folder.c_str()));
    if (!dir) {
        return labels;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        // The link is resolved under its name as listed, still escaped; only the label is decoded.
        // realpath allocates its answer, hence the free, and gives null for a dangling link, which
        // is skipped.
        const std::unique_ptr<char, void (*)(void*)> real(::realpath((folder + "/" + name).c_str(), nullptr),
                                                          std::free);
        if (real) {
            labels[real.get()] = hexUnescaped(name);
        }
    }
    return labels;
}

} // namespace

std::vector<MountEntry> parseMountInfo(std::string_view text) {
    std::vector<MountEntry> mounts;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const auto parts = fields(text.substr(at, end - at));
        // Moved on before the checks below, so that a skipped line can't be read again without
        // end.
        at = end + 1;
        // The number of optional fields before the "-" varies from line to line, so the type and
        // source are found from the dash, not by a fixed index. At least three parts must remain
        // from it: the dash, the type and the source.
        const auto dash = std::find(parts.begin(), parts.end(), "-");
        if (parts.size() < 5 || dash == parts.end() || std::distance(dash, parts.end()) < 3) {
            continue;
        }
        // Decoded only after the split, or a space within a mount point would cut it in two.
        mounts.push_back({unescaped(parts[4]), unescaped(*(dash + 2)), unescaped(*(dash + 1)), {}});
    }
    return mounts;
}

std::vector<MountEntry> readMountTable(const std::string& mountinfo) {
    std::ifstream file(mountinfo);
    std::ostringstream text;
    // When the file can't be opened nothing is inserted, and the empty text parses to no mounts.
    text << file.rdbuf();
    auto mounts = parseMountInfo(text.str());
    const auto labels = labelsByDevice();
    for (auto& mount : mounts) {
        if (const auto label = labels.find(mount.device); label != labels.end()) {
            mount.label = label->second;
        }
    }
    return mounts;
}

bool isMountPoint(const std::vector<MountEntry>& mounts, std::string_view path) {
    // Compares byte for byte: "/a/" does not match a mount at "/a".
    return std::any_of(mounts.begin(), mounts.end(),
                       [&](const MountEntry& m) { return m.mountPoint == path; });
}

} // namespace carrytune
