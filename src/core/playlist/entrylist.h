#pragma once
// The entry list: one text per playlist entry, in file order, each the bytes the playlist wrote for it
// (absolute or relative; XML references decoded). Duplicates and empty texts stay in the list. Entries are
// byte strings, unconverted.
//
// Kept compact, since a playlist may hold millions of short entries: all entries' bytes lie in one buffer,
// and each entry costs its bytes and its length (2 bytes), with the offset of every 64th entry (8 bytes), not
// a string of its own. An entry is read as a view into that buffer, valid until the list is next changed.
//
// An entry longer than any path can be (longestEntry bytes: a path of PATH_MAX bytes with every byte
// percent-escaped fits) is cut: its first longestEntry bytes are kept and cut() says so, so that a playlist
// of one huge line costs no more than its text.
//
// An entry may have details, as some playlists give them: a title (its bytes as written) and a duration in
// milliseconds. They are kept beside the entries in arrays made only when the first detail is set, and only
// as far as the last entry that has one, so a list without details costs no more than its entries. Lists are
// equal (==) when their entries are: details are what a player shows, not what a run copies.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace carrytune {

class EntryList {
public:
    // The most bytes an entry keeps.
    static constexpr std::size_t longestEntry = std::size_t{16} << 10;

    EntryList() = default;
    EntryList(std::initializer_list<std::string_view> entries);
    // count entries, each entry.
    EntryList(std::size_t count, std::string_view entry);

    std::size_t size() const { return m_lengths.size(); }
    bool empty() const { return m_lengths.empty(); }
    std::string_view operator[](std::size_t index) const {
        const std::size_t group = index / groupSize;
        std::uint64_t begin = m_starts[group];
        for (std::size_t before = group * groupSize; before < index; ++before) {
            begin += m_lengths[before] & lengthBits;
        }
        return std::string_view(m_bytes).substr(begin, m_lengths[index] & lengthBits);
    }
    std::string_view back() const { return (*this)[size() - 1]; }
    // True when the entry was longer than longestEntry: only its beginning is kept.
    bool cut(std::size_t index) const { return (m_lengths[index] & cutBit) != 0; }

    // Adds an entry at the end.
    void push_back(std::string_view entry);
    // Adds more bytes to the last entry (there must be one).
    void appendToLast(std::string_view more);
    // Cuts the last entry (there must be one) down to its length bytes from offset; a cut entry stays cut.
    void keepOfLast(std::size_t offset, std::size_t length);
    // Adds an entry with the details of from's entry at index.
    void push_back(std::string_view entry, const EntryList& from, std::size_t index);

    // Sets the title of the last entry (there must be one); an empty title is none.
    void setTitleOfLast(std::string_view title);
    // Sets the duration of the last entry (there must be one), in milliseconds.
    void setDurationOfLast(std::uint64_t milliseconds);
    // The title of the entry at index; empty when it has none.
    std::string_view title(std::size_t index) const {
        if (index >= m_titleEnds.size()) {
            return {};
        }
        const std::size_t begin = index == 0 ? 0 : m_titleEnds[index - 1];
        return std::string_view(m_titleBytes).substr(begin, m_titleEnds[index] - begin);
    }
    // The duration of the entry at index in milliseconds, when it has one.
    std::optional<std::uint64_t> duration(std::size_t index) const {
        if (index >= m_durations.size() || m_durations[index] == noDuration) {
            return std::nullopt;
        }
        return m_durations[index];
    }

    // Makes room for about entries more entries of bytes in all.
    void reserve(std::size_t entries, std::size_t bytes);
    // Gives back the room reserved beyond what is held.
    void shrinkToFit();

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        const_iterator(const EntryList* list, std::size_t index) : m_list(list), m_index(index) {}
        std::string_view operator*() const { return (*m_list)[m_index]; }
        const_iterator& operator++() {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int) { return {m_list, m_index++}; }
        difference_type operator-(const const_iterator& other) const {
            return static_cast<difference_type>(m_index) - static_cast<difference_type>(other.m_index);
        }
        bool operator==(const const_iterator& other) const { return m_index == other.m_index; }

    private:
        const EntryList* m_list = nullptr;
        std::size_t m_index = 0;
    };
    using iterator = const_iterator;
    using value_type = std::string_view;

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    friend bool operator==(const EntryList& a, const EntryList& b) {
        return a.m_lengths == b.m_lengths && a.m_bytes == b.m_bytes;
    }

private:
    static constexpr std::size_t groupSize = 64;
    static constexpr std::uint16_t cutBit = 0x8000;
    static constexpr std::uint16_t lengthBits = 0x7FFF;
    static_assert(longestEntry <= lengthBits);

    // Appends bytes to the last entry, as many as it may still keep.
    void appendBytes(std::string_view bytes);

    std::string m_bytes;                  // every entry's bytes, one after the other
    std::vector<std::uint16_t> m_lengths; // each entry's length, with cutBit when it was cut
    std::vector<std::uint64_t> m_starts;  // where every groupSize-th entry starts in m_bytes

    static constexpr std::uint64_t noDuration = ~std::uint64_t{0};
    std::string m_titleBytes;               // every title's bytes, one after the other
    std::vector<std::uint64_t> m_titleEnds; // where each entry's title ends, up to the last titled entry
    std::vector<std::uint64_t> m_durations; // each entry's, or noDuration, up to the last timed entry
};

} // namespace carrytune
