#pragma once
// The line under "Start!" during a run: "file 3 of 42" and, once the run has gone on long enough to tell,
// its pace and the time left: "4.8 MB/s, about 1:12 left". The pace is the bytes copied over the last few
// seconds; the run keeps what it copied within about half a second of what the device has taken
// (docs/writebehind.md), so over seconds that is the device's pace, not the page cache's. The time left
// reckons the files still to come at the average size of those copied so far.

#include "run/copyrun.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <deque>
#include <utility>

class RunPace {
public:
    using Clock = std::chrono::steady_clock;

    // Takes the progress at time now.
    void add(const carrytune::RunProgress& progress, Clock::time_point now = Clock::now());
    // Bytes per second over the last few seconds; 0 until known.
    double bytesPerSecond() const;
    // "file 3 of 42\n4.8 MB/s, about 1:12 left"; playlist/playlists: "playlist 2 of 3, file ..." when
    // several.
    QString text(int playlist = 1, int playlists = 1) const;
    void clear() { *this = RunPace(); }

private:
    carrytune::RunProgress m_last;
    std::deque<std::pair<Clock::time_point, std::uint64_t>> m_samples; // (when, bytes copied)
    Clock::time_point m_started;
};
