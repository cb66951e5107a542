#pragma once
// The log in playlist order, although some entries' outcomes come later than the entries after them: a copy
// held for its name is named, or fails, only when its batch is published (see copy/filecopy.h). Lines of an
// entry whose outcome is awaited, and of every entry after it, wait until it is known; other lines go out at
// once. Lines that belong to no entry (the run's own) take their place after the entries given so far.

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace carrytune {

class EntryLog {
public:
    // What no entry's line is given for.
    static constexpr std::size_t noEntry = static_cast<std::size_t>(-1);

    // Lines go out through write, in order.
    explicit EntryLog(std::function<void(const std::string&)> write) : m_write(std::move(write)) {}

    // A line of entry (or of noEntry): out now, unless an entry before it is awaited.
    void add(std::size_t entry, std::string line);
    // The outcome of entry comes later: its lines and those of later entries wait for it.
    void await(std::size_t entry);
    // The outcome of entry, awaited, has come (its lines given before this): what waited for it goes out,
    // up to the next entry still awaited.
    void arrived(std::size_t entry);
    // Every line still waiting goes out, in order (the run's end).
    void flush();

private:
    struct Slot {
        std::size_t entry;
        bool awaited;
        std::vector<std::string> lines;
    };
    // The slot of entry, made at the end when there is none.
    Slot& slotOf(std::size_t entry);
    // Writes the slots at the front that wait for nothing.
    void writeReady();

    std::function<void(const std::string&)> m_write;
    std::deque<Slot> m_waiting; // in playlist order; the front one is awaited
};

} // namespace carrytune
