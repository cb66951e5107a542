#pragma once
// Asking whether to stop during a long step (reading a huge playlist), often enough that a stop takes effect
// within a fraction of a second, yet rarely enough that asking costs nothing measurable.

#include <cstddef>
#include <functional>

namespace carrytune {

// Answers true when the caller wants the work to end as soon as possible. An empty one never stops.
using StopRequest = std::function<bool()>;

// Counts the work done (bytes, lines) and asks a StopRequest once every `every` units of it; a yes is kept.
// The request must outlive the check.
class StopCheck {
public:
    static constexpr std::size_t defaultEvery = std::size_t{1} << 20;

    explicit StopCheck(const StopRequest* request = nullptr, std::size_t every = defaultEvery)
        : m_request(request != nullptr && *request ? request : nullptr), m_every(every) {}

    // Counts work units; true once a stop was asked for.
    bool operator()(std::size_t work = 1) {
        if (m_request == nullptr || m_stopped) {
            return m_stopped;
        }
        m_done += work;
        if (m_done < m_every) {
            return false;
        }
        m_done = 0;
        return now();
    }

    // Asks at once, whatever was counted; true once a stop was asked for.
    bool now() {
        if (m_request != nullptr && !m_stopped) {
            m_stopped = (*m_request)();
        }
        return m_stopped;
    }

    bool stopped() const { return m_stopped; }

private:
    const StopRequest* m_request;
    std::size_t m_every;
    std::size_t m_done = 0;
    bool m_stopped = false;
};

} // namespace carrytune
