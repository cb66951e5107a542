/*
 * Stores strings end to end in one buffer and keeps where each ends, so an entry begins at the end
 * of the one before. Changes to the last entry must update both.
 */
#include "playlist/entrylist.h"

namespace carrytune {

EntryList::EntryList(std::initializer_list<std::string_view> entries) {
    for (const std::string_view entry : entries) {
        push_back(entry);
    }
}

EntryList::EntryList(std::size_t count, std::string_view entry) {
    reserve(count, count * entry.size());
    for (std::size_t i = 0; i < count; ++i) {
        push_back(entry);
    }
}

void EntryList::push_back(std::string_view entry) {
    m_bytes.append(entry);
    m_ends.push_back(m_bytes.size());
}

// Needs at least one entry, as back() on an empty vector is undefined.
void EntryList::appendToLast(std::string_view more) {
    m_bytes.append(more);
    m_ends.back() = m_bytes.size();
}

void EntryList::keepOfLast(std::size_t offset, std::size_t length) {
    const std::size_t begin = m_ends.size() < 2 ? 0 : m_ends[m_ends.size() - 2];
    // The tail goes first, while offsets still count from the old start: "[abc]" with offset 1 and
    // length 3 becomes "[abc", then "abc".
    m_bytes.erase(begin + offset + length).erase(begin, offset);
    m_ends.back() = m_bytes.size();
}

void EntryList::reserve(std::size_t entries, std::size_t bytes) {
    m_ends.reserve(m_ends.size() + entries);
    m_bytes.reserve(m_bytes.size() + bytes);
}

void EntryList::shrinkToFit() {
    m_ends.shrink_to_fit();
    m_bytes.shrink_to_fit();
}

} // namespace carrytune
