#include "fs/room.h"

#include "fs/syscalls.h"

#include <array>
#include <cerrno>
#include <linux/magic.h>
#include <sys/statvfs.h>

namespace carrytune {
namespace {

// The kernel's ST_VALID, which glibc does not name: statfs filled f_flags in with the mount's flags.
constexpr unsigned long flagsValid = 0x0020;

} // namespace

Expected<Room> roomOf(int dir) {
    struct statfs st {};
    if (sys::fstatfs(dir, &st) != 0) {
        return fail(Failure::system(errno));
    }
    Room room;
    const auto unit = static_cast<std::uint64_t>(st.f_frsize > 0 ? st.f_frsize : st.f_bsize);
    room.free = static_cast<std::uint64_t>(st.f_bavail) * unit;
    room.cluster = st.f_bsize > 0 ? static_cast<std::uint64_t>(st.f_bsize) : 1;
    room.largestFile = largestFileOf(static_cast<long>(st.f_type));
    // f_flags holds the mount's flags where the kernel says it does (Linux 2.6.36 on); else read-only is not
    // known here, and the first write says so.
    const auto flags = static_cast<unsigned long>(st.f_flags);
    room.readOnly = (flags & flagsValid) != 0 && (flags & ST_RDONLY) != 0;
    return room;
}

std::uint64_t largestFileOf(long fileSystemType) {
    // glibc's pathconf(_PC_FILESIZEBITS) would answer from the type too, but says 32 bits for every type it
    // does not know, tmpfs and FUSE among them: only FAT is known to be limited here.
    return fileSystemType == MSDOS_SUPER_MAGIC ? fatLargestFile : noSizeLimit;
}

std::uint64_t spaceFor(std::uint64_t size, std::uint64_t cluster) {
    cluster = cluster > 0 ? cluster : 1;
    const std::uint64_t clusters = size / cluster + (size % cluster != 0 ? 1 : 0);
    return clusters >= noSizeLimit / cluster ? noSizeLimit : (clusters + 1) * cluster;
}

std::uint64_t usable(const Room& room) {
    return room.free > roomReserve ? room.free - roomReserve : 0;
}

Fit fitOf(std::uint64_t size, const Room& room) {
    if (size > room.largestFile) {
        return Fit::TooLarge;
    }
    return spaceFor(size, room.cluster) <= usable(room) ? Fit::Fits : Fit::NoRoom;
}

namespace {

// bytes / divisor, rounded as asked.
std::uint64_t divide(std::uint64_t bytes, std::uint64_t divisor, Rounding rounding) {
    const std::uint64_t quotient = bytes / divisor, rest = bytes % divisor;
    switch (rounding) {
    case Rounding::Up:
        return quotient + (rest != 0 ? 1 : 0);
    case Rounding::Down:
        return quotient;
    case Rounding::Nearest:
        break;
    }
    return quotient + (rest >= divisor - rest ? 1 : 0);
}

} // namespace

std::string humanSize(std::uint64_t bytes, Rounding rounding) {
    if (bytes < 1000) {
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    }
    constexpr std::array<const char*, 6> units{"kB", "MB", "GB", "TB", "PB", "EB"};
    std::size_t unit = 0;
    std::uint64_t tenthDivisor = 100; // a tenth of the unit, in bytes
    while (unit + 1 < units.size() && bytes / 1000 >= tenthDivisor * 10) {
        ++unit;
        tenthDivisor *= 1000;
    }
    std::uint64_t tenths = divide(bytes, tenthDivisor, rounding);
    // Rounding may reach a thousand of the unit: "1000.0 kB" is said "1.0 MB".
    if (tenths >= 10000 && unit + 1 < units.size()) {
        ++unit;
        tenthDivisor *= 1000;
        tenths = divide(bytes, tenthDivisor, rounding);
    }
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " + units[unit];
}

} // namespace carrytune
