#include "names/uniquenames.h"

#include "names/stickcase.h"
#include "names/stickname.h"

namespace carrytune {

std::size_t UniqueNames::AskedHash::operator()(const Asked& asked) const {
    return FileIdHash()(asked.file) * 31 + std::hash<std::string>()(asked.name);
}

std::string UniqueNames::claim(const FileId& file, std::string_view name) {
    std::string compared = stickUpperCase(name);
    const auto [owner, isNew] = m_owners.try_emplace(compared, file);
    if (isNew || owner->second == file) {
        return std::string(name);
    }
    Asked asked{file, std::move(compared)};
    if (const auto renamed = m_renamed.find(asked); renamed != m_renamed.end()) {
        return renamed->second;
    }
    // The search goes on from where the last one for this name ended, so many files of one name cost one
    // search each, not one per file before them.
    std::size_t& number = m_nextNumber.try_emplace(asked.name, 2).first->second;
    for (;; ++number) {
        std::string candidate = numberedCopyName(name, number);
        const auto [taken, free] = m_owners.try_emplace(stickUpperCase(candidate), file);
        if (free || taken->second == file) {
            ++number;
            m_renamed.emplace(std::move(asked), candidate);
            return candidate;
        }
    }
}

std::string numberedCopyName(std::string_view name, std::size_t number) {
    const std::string suffix = " (" + std::to_string(number) + ")";
    const std::size_t extension = extensionStart(name);
    const std::string_view base = name.substr(0, extension);
    const std::string_view tail = name.substr(extension);
    const std::size_t room = stickNameUnits - suffix.size();
    if (utf16Units(name) <= room) {
        return std::string(base) + suffix + std::string(tail);
    }
    // Too long with the number: the base gives way, or, with an extension that leaves no room, the name's
    // end.
    const std::size_t tailUnits = utf16Units(tail);
    if (tail.empty() || tailUnits >= room) {
        return std::string(leadingUnits(name, room)) + suffix;
    }
    return std::string(leadingUnits(base, room - tailUnits)) + suffix + std::string(tail);
}

} // namespace carrytune
