#include "lookup/samecopy.h"

#include <array>
#include <cstdint>

namespace carrytune {
namespace {

constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;

// File systems that keep a modification time to the nanosecond, whatever their inodes' size.
constexpr std::array<long, 3> exactTimes{
    0x01021994, // tmpfs
    0x9123683E, // btrfs
    0x58465342, // xfs
};

std::int64_t nanoseconds(const struct timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * nanosecondsPerSecond + time.tv_nsec;
}

// The coarsest step the copy's time is a whole multiple of; 1 ns when none.
std::int64_t timeStep(std::int64_t copyTime) {
    for (const std::int64_t step : {2 * nanosecondsPerSecond, nanosecondsPerSecond, std::int64_t{10'000'000},
                                    std::int64_t{1'000}, std::int64_t{100}}) {
        if (copyTime % step == 0) {
            return step;
        }
    }
    return 1;
}

} // namespace

bool sameCopy(const struct stat& copy, const struct stat& source, long fsType) {
    if (copy.st_size != source.st_size) {
        return false;
    }
    const std::int64_t copyTime = nanoseconds(copy.st_mtim);
    const std::int64_t sourceTime = nanoseconds(source.st_mtim);
    if (copyTime == sourceTime) {
        return true;
    }
    for (const long exact : exactTimes) {
        if (fsType == exact) {
            return false;
        }
    }
    const std::int64_t difference = copyTime > sourceTime ? copyTime - sourceTime : sourceTime - copyTime;
    // Some FAT writers round up to the next even second, most round down: either way the copy is less than
    // a step away.
    return difference < timeStep(copyTime);
}

} // namespace carrytune
