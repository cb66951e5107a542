/*
 * Turns what roomOf reports about a destination's file system into a go-ahead or a Failure worded
 * by runmessages, and gives the go-ahead where roomOf can't answer.
 */
#include "run/roomcheck.h"

#include "fs/room.h"
#include "fs/syscalls.h"
#include "fs/unique_fd.h"
#include "run/runmessages.h"

#include <fcntl.h>

namespace carrytune {

Expected<void> checkWritable(const std::string& destination) {
    const UniqueFd dir(sys::openat(AT_FDCWD, destination.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A failed open yields a default Room instead of a Failure, and a failed roomOf is let through
    // by the test below.
    const auto room = dir ? roomOf(dir.get()) : Expected<Room>(Room{});
    if (room && room->readOnly) {
        return fail(Failure::of(Failure::Kind::Other, messages::destinationReadOnly(destination)));
    }
    return {};
}

Expected<void> checkRoomFor(int dir, std::uint64_t size) {
    const auto room = roomOf(dir);
    if (!room) {
        return {};
    }
    // Tested before the size, so that a read-only destination is named as the reason even when the
    // file wouldn't fit either.
    if (room->readOnly) {
        return fail(Failure::of(Failure::Kind::Other, messages::readOnlyReason()));
    }
    switch (fitOf(size, *room)) {
    case Fit::Fits:
        return {};
    case Fit::NoRoom:
        return fail(Failure::of(Failure::Kind::Other,
                                messages::noRoomReason(spaceFor(size, room->cluster), usable(*room))));
    case Fit::TooLarge:
        break;
    }
    return fail(Failure::of(Failure::Kind::Other, messages::tooLargeReason(size, room->largestFile)));
}

} // namespace carrytune
