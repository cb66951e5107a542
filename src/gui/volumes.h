#pragma once
// The volumes of this system now that a user would pick a destination from, and how much each holds.
//
// systemVolumes() reads the system's list of mounts (/proc/self/mountinfo, never the mounts themselves, so a
// mount that does not answer costs nothing), narrowed by carrytune::pickVolumes. Never empty: "/" is always
// there. Mount points are bytes, as the file system holds them.
//
// VolumeSpaceProbe asks each volume its size and free space (statvfs) on threads of its own: the answers come
// in as they are given, and a volume that has not answered within fileSystemTimeLimit is NotAnswering. A
// volume still hung from an earlier question is not asked again until it answers.

#include "fs/mounts.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

std::vector<carrytune::Volume> systemVolumes();

struct VolumeSpace {
    enum class State { Asking, Answered, Unreadable, NotAnswering };
    State state = State::Asking;
    std::uint64_t total = 0; // bytes
    std::uint64_t free = 0;  // bytes an ordinary user may still write
};

// "7.5 GB, 3.1 GB free", "not answering", "" while asking.
QString describeSpace(const VolumeSpace& space);

class VolumeSpaceProbe {
public:
    // Asks each of mountPoints afresh (forgetting earlier answers) and starts the clock.
    void ask(const std::vector<std::string>& mountPoints);
    // The answers so far, one per mount point asked, in that order.
    std::vector<VolumeSpace> answers() const;
    // True when no volume is still Asking.
    bool settled() const;

    struct Pending; // one question to one volume, shared with its thread

private:
    std::vector<std::shared_ptr<Pending>> m_pending;
    std::chrono::steady_clock::time_point m_asked;
};
