/*
 * Holds log lines back in a queue of slots while an outcome is awaited. add and await fill it,
 * arrived and flush clear the awaited marks, and writeReady then empties it from the front.
 */
#include "run/entrylog.h"

#include <algorithm>

namespace carrytune {

void EntryLog::add(std::size_t entry, std::string line) {
    if (m_waiting.empty()) {
        m_write(line);
        return;
    }
    slotOf(entry).lines.push_back(std::move(line));
}

void EntryLog::await(std::size_t entry) {
    slotOf(entry).awaited = true;
}

void EntryLog::arrived(std::size_t entry) {
    // Few entries wait at once (a batch of copies): a search from the back finds the slot soon.
    const auto slot = std::find_if(m_waiting.rbegin(), m_waiting.rend(),
                                   [entry](const Slot& waiting) { return waiting.entry == entry; });
    if (slot != m_waiting.rend()) {
        slot->awaited = false;
    }
    writeReady();
}

void EntryLog::flush() {
    for (Slot& slot : m_waiting) {
        slot.awaited = false;
    }
    writeReady();
}

EntryLog::Slot& EntryLog::slotOf(std::size_t entry) {
    if (!m_waiting.empty() && entry != noEntry) {
        const auto slot = std::find_if(m_waiting.rbegin(), m_waiting.rend(),
                                       [entry](const Slot& waiting) { return waiting.entry == entry; });
        if (slot != m_waiting.rend()) {
            return *slot;
        }
    }
    // Each line of noEntry gets a slot of its own, so it stays between the entries it was given
    // among.
    m_waiting.push_back({entry, false, {}});
    return m_waiting.back();
}

void EntryLog::writeReady() {
    // With 3 and 5 awaited and a line held for 4, arrived(3) writes 3 and 4 and stops at 5; had
    // arrived(5) come first, it would write nothing.
    while (!m_waiting.empty() && !m_waiting.front().awaited) {
        for (const std::string& line : m_waiting.front().lines) {
            m_write(line);
        }
        m_waiting.pop_front();
    }
}

} // namespace carrytune
