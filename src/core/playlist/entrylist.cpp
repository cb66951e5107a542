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
    if (m_lengths.size() % groupSize == 0) {
        m_starts.push_back(m_bytes.size());
    }
    m_lengths.push_back(0);
    appendBytes(entry);
}

void EntryList::appendToLast(std::string_view more) {
    appendBytes(more);
}

void EntryList::appendBytes(std::string_view bytes) {
    std::uint16_t& length = m_lengths.back();
    const std::size_t room = longestEntry - (length & lengthBits);
    if (bytes.size() > room) {
        bytes = bytes.substr(0, room);
        length |= cutBit;
    }
    m_bytes.append(bytes);
    length = static_cast<std::uint16_t>(length + bytes.size());
}

void EntryList::keepOfLast(std::size_t offset, std::size_t length) {
    std::uint16_t& last = m_lengths.back();
    const std::size_t begin = m_bytes.size() - (last & lengthBits);
    m_bytes.erase(begin + offset + length).erase(begin, offset);
    last = static_cast<std::uint16_t>((last & cutBit) | length);
}

void EntryList::reserve(std::size_t entries, std::size_t bytes) {
    m_lengths.reserve(m_lengths.size() + entries);
    m_starts.reserve(m_starts.size() + entries / groupSize + 1);
    m_bytes.reserve(m_bytes.size() + bytes);
}

void EntryList::shrinkToFit() {
    m_lengths.shrink_to_fit();
    m_starts.shrink_to_fit();
    m_bytes.shrink_to_fit();
}

} // namespace carrytune
