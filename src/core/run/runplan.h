#pragma once
// What a run would do, worked out before it writes anything: for each entry, whether its file would be copied
// (and its size), is there already, or would fail and why; how much would be written, the room on the
// destination, and which files would be left out for want of room. The run uses it to refuse a destination
// with no room for any file it has to copy, the dry run prints it, the window asks about it.
//
// Planning reads the playlist's files' sizes and the destination's listing, and writes nothing. It fails only
// with a stop (Stopped). Names are compared as written: where the destination ignores case, a clash between
// two entries' names is found by the run, not by the plan. See docs/room.md.

#include "base/failure.h"
#include "base/stopcheck.h"
#include "fs/room.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace carrytune {

class EntryList;
class EntryResolver;
class DestinationFolder;

struct PlannedEntry {
    enum class Action {
        Copy,      // its file would be copied
        There,     // a file of its name is at the destination already, or an earlier entry copies the same
        Missing,   // it names no file
        NameTaken, // an earlier entry's different file takes the name (earlier says which)
        NoRoom,    // it would not fit in what is left once the earlier copies are made
        TooLarge,  // larger than the destination's file system holds
        Unknown,   // its file is no regular file or could not be looked at: reason says why
    };
    Action action = Action::Missing;
    std::optional<std::string> source; // the file it names, resolved
    std::uint64_t size = 0;            // of that file
    std::size_t earlier = 0;           // for NameTaken
    std::uint64_t roomLeft = 0;        // for NoRoom: what files could still take (usable) by then
    std::string reason;                // for Unknown
};

struct RunPlan {
    std::vector<PlannedEntry> entries; // one per entry of the list, in its order
    Room room;                         // of the destination when planned
    std::size_t toCopy = 0;            // files not at the destination: Copy, NoRoom and TooLarge entries
    std::size_t noRoom = 0;            // of those, the NoRoom ones
    std::size_t tooLarge = 0;          // and the TooLarge ones
    std::uint64_t bytesToCopy = 0;     // the sizes of the toCopy files, added up
    std::uint64_t spaceNeeded = 0;     // what they take on the destination (spaceFor each), added up
    std::uint64_t smallestNeed = 0;    // the space the smallest of them takes; 0 when there is none

    // The files that would not be copied for want of room or for their size.
    std::size_t leftOut() const { return noRoom + tooLarge; }
    // True when some files were to be copied, none of them fits, and room is why for some: a run that
    // cannot start.
    bool noRoomForAny() const { return noRoom > 0 && leftOut() == toCopy; }
};

// Plans the run of list into the folder open in destination (destDir its descriptor): entries resolved by
// resolver, relative sources taken from sourceDir, the room as destDir's file system tells. stop is asked
// between entries.
Expected<RunPlan> planRun(const EntryList& list, EntryResolver& resolver, int sourceDir,
                          DestinationFolder& destination, int destDir, const StopRequest* stop = nullptr);

} // namespace carrytune
