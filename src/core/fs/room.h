#pragma once
// Room on the file system that holds a folder: what may still be written there, whether it is mounted
// read-only, the largest file it can hold; whether a file of a given size fits; sizes written for people.
// Reading the room fails (a Failure with the system's error) only when the file system can't be asked.
// Why the margins are what they are: docs/room.md.
//
//     Expected<Room> room = roomOf(destDir);
//     if (room && fitOf(size, *room) == Fit::NoRoom) {
//         log(humanSize(spaceFor(size, room->cluster), Rounding::Up) + ", " +
//             humanSize(usable(*room), Rounding::Down) + " free");      // "5.2 MB, 1.1 MB free"
//     }

#include "base/failure.h"

#include <cstdint>
#include <limits>
#include <string>

namespace carrytune {

inline constexpr std::uint64_t noSizeLimit = std::numeric_limits<std::uint64_t>::max();
// The largest file FAT (vfat, msdos) holds: its sizes are 32 bits.
inline constexpr std::uint64_t fatLargestFile = (std::uint64_t{1} << 32) - 1;
// Kept free on every destination, for what the file system writes besides the files' own space.
inline constexpr std::uint64_t roomReserve = 64 * 1024;

struct Room {
    std::uint64_t free = 0;    // bytes an unprivileged user may still write (f_bavail * f_frsize)
    std::uint64_t cluster = 1; // the unit a file's space is taken in (f_bsize): a FAT cluster
    std::uint64_t largestFile = noSizeLimit; // the largest file the file system can hold, where it is known
    bool readOnly = false;                   // mounted read-only (ST_RDONLY)
};

// The room on the file system holding the open folder dir (one fstatfs).
Expected<Room> roomOf(int dir);

// The largest file a file system of the statfs type fileSystemType holds where the type tells (FAT:
// fatLargestFile), else noSizeLimit. A FUSE file system (exfat-fuse) does not tell; exFAT has no such limit.
std::uint64_t largestFileOf(long fileSystemType);

// The space a file of size takes: its data in whole clusters, and one cluster more for what the file system
// keeps about it (an extent block, directory entries, a folder's next cluster). Saturates at noSizeLimit.
std::uint64_t spaceFor(std::uint64_t size, std::uint64_t cluster);

// What files may still take on the file system: its free space less roomReserve.
std::uint64_t usable(const Room& room);

enum class Fit {
    Fits,     // spaceFor(size) is within usable(room)
    NoRoom,   // it is not
    TooLarge, // larger than the file system can hold, whatever its free space
};
Fit fitOf(std::uint64_t size, const Room& room);

enum class Rounding { Nearest, Up, Down };
// bytes in decimal units with one decimal, as a person reads them: "512 bytes", "1 byte", "5.2 MB",
// "1.0 GB" (kB, MB, GB, TB, PB, EB; 1 MB = 1,000,000 bytes). Round the space needed Up and the space free
// Down, and the one never shows as the other when they differ.
std::string humanSize(std::uint64_t bytes, Rounding rounding = Rounding::Nearest);

} // namespace carrytune
