#include "run/destinationnames.h"

#include "names/numberedname.h"
#include "names/stickcase.h"
#include "names/stickname.h"

#include <algorithm>

namespace carrytune {
namespace {

// The most bytes a name may take on Linux, whatever the file system (NAME_MAX).
constexpr std::size_t nameBytes = 255;

// name cut, its extension kept, to what Linux takes (a prefix made it longer) and, with safeNames, to what
// a stick takes: a stick counts UTF-16 units, Linux bytes, and a name of accented letters may fit the one
// and not the other.
std::string fitName(std::string name, bool safeNames) {
    if (safeNames) {
        name = cutToUnits(name, stickNameUnits);
    }
    while (name.size() > nameBytes) {
        const std::size_t units = utf16Units(name);
        // Each unit takes at most 3 bytes (4 for a pair of 2), so this cuts no more than needed, and at
        // least one unit.
        name = cutToUnits(name, units - std::max<std::size_t>(1, (name.size() - nameBytes) / 3));
    }
    return name;
}

} // namespace

std::string DestinationNames::nameFor(const FileId& folder, const std::optional<FileId>& file,
                                      std::size_t index, std::string_view ownName) {
    Folder& here = m_folders[folder];
    if (file) {
        if (const auto known = here.nameOf.find(*file); known != here.nameOf.end()) {
            return known->second;
        }
    }
    std::string name = m_safeNames ? stickSafeName(ownName) : std::string(ownName);
    if (m_number) {
        name = fitName(numberedName(index + 1, m_count, name), m_safeNames);
    }
    // A file of unknown identity can't be told apart from others: it keeps the cleaned name, and the run
    // finds the name taken should another file hold it.
    if (m_safeNames && file) {
        name = here.unique.claim(*file, name);
    }
    // Taken at once, not when the copy gets its name: a copy may be held for its name (see filecopy.h) while
    // the same file is named again, and must not then be copied twice under two positions.
    if (file) {
        here.nameOf.try_emplace(*file, name);
    }
    return name;
}

void DestinationNames::placed(const FileId& folder, const FileId& file, const std::string& name,
                              std::string_view entry) {
    Folder& here = m_folders[folder];
    here.nameOf.try_emplace(file, name);
    if (m_batch) {
        here.holders.try_emplace(stickUpperCase(name), file, std::string(entry));
    }
}

const std::string* DestinationNames::placedForOther(const FileId& folder, const std::string& name,
                                                    const FileId& file) const {
    const auto here = m_folders.find(folder);
    if (here == m_folders.end()) {
        return nullptr;
    }
    const auto holder = here->second.holders.find(stickUpperCase(name));
    if (holder == here->second.holders.end() || holder->second.first == file) {
        return nullptr;
    }
    return &holder->second.second;
}

std::string DestinationNames::playlistName(const FileId& folder, const std::string& name) {
    Folder& here = m_folders[folder];
    std::string candidate = name;
    for (std::size_t number = 2; !here.playlists.try_emplace(stickUpperCase(candidate), true).second;
         ++number) {
        candidate = numberedCopyName(name, number);
    }
    return candidate;
}

} // namespace carrytune
