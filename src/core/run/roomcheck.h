#pragma once
// The check before each copy: does the file fit on the destination as it is now. The room is asked afresh
// (one fstatfs) for each file: it sees what other programs wrote meanwhile and costs microseconds, where a
// running total of this run's copies would drift by a cluster a file (see docs/room.md).
//
// A file that does not fit, or is larger than the file system holds, or a destination that was made
// read-only meanwhile, is a Failure (Other) with the reason its "Err: " line gives. Where the room can't be
// asked, the file is let through: its copy says what fails.

#include "base/failure.h"

#include <cstdint>
#include <string>

namespace carrytune {

// Whether the folder at destination may be written to at all: a Failure (Other) with the line a run that
// can't start shows when its file system is mounted read-only. Fine where that can't be told.
Expected<void> checkWritable(const std::string& destination);

// Whether a file of size may be written into the folder open as dir.
Expected<void> checkRoomFor(int dir, std::uint64_t size);

} // namespace carrytune
