/*
 * Builds the packed list by changing only its end. push_back opens an entry of length 0 and
 * appendBytes fills it; the other setters work on the last entry, so offsets recorded for earlier
 * ones stay valid. An entry's details must therefore be set before the next entry is added.
 */
#include "playlist/entrylist.h"

#include <algorithm>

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
    // Entries 0, 64, 128 and so on record their start before their bytes go in, so a lookup adds
    // up at most 63 lengths.
    if (m_lengths.size() % groupSize == 0) {
        m_starts.push_back(m_bytes.size());
    }
    m_lengths.push_back(0);
    appendBytes(entry);
}

void EntryList::push_back(std::string_view entry, const EntryList& from, std::size_t index) {
    push_back(entry);
    setTitleOfLast(from.title(index));
    if (const auto milliseconds = from.duration(index)) {
        setDurationOfLast(*milliseconds);
    }
}

void EntryList::setTitleOfLast(std::string_view title) {
    const std::size_t last = size() - 1;
    if (m_titleEnds.size() > last) { // set before: that title, the last one kept, goes
        m_titleBytes.resize(last == 0 ? 0 : m_titleEnds[last - 1]);
        m_titleEnds.resize(last);
    }
    if (title.empty()) {
        return; // entries without a title after the last one with a title cost nothing
    }
    // Gives untitled entries in between an empty range: titles "ab" for entry 0 and "c" for entry
    // 3 make the ends 2, 2, 2, 3.
    m_titleEnds.resize(last, m_titleBytes.size());
    m_titleBytes.append(title);
    m_titleEnds.push_back(m_titleBytes.size());
}

void EntryList::setDurationOfLast(std::uint64_t milliseconds) {
    const std::size_t last = size() - 1;
    m_durations.resize(std::max(m_durations.size(), last + 1), noDuration);
    // The largest value marks a missing duration, so a real one is held below it.
    m_durations[last] = std::min(milliseconds, noDuration - 1);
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
    // The sum stays within longestEntry, so it can't spill into cutBit.
    length = static_cast<std::uint16_t>(length + bytes.size());
}

void EntryList::keepOfLast(std::size_t offset, std::size_t length) {
    std::uint16_t& last = m_lengths.back();
    const std::size_t begin = m_bytes.size() - (last & lengthBits);
    // The tail goes first, while offset still counts from the entry's old start. offset + length
    // must not pass the entry's end.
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
    m_titleEnds.shrink_to_fit();
    m_titleBytes.shrink_to_fit();
    m_durations.shrink_to_fit();
}

} // namespace carrytune
