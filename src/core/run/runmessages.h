#pragma once
// The texts the window and the command line both show about a run: why it could not start, and that it was
// stopped. One home, so the two programs say the same thing in the same words.

#include "run/copyrun.h"

#include <optional>
#include <string>
#include <string_view>

namespace carrytune {

// Why a run could not start.
enum class StartFailure {
    NoPlaylist,            // the playlist path names no existing file
    UnknownKind,           // its extension names no kind of playlist the program reads
    Unreadable,            // the reader could not read it
    DestinationNotAFolder, // the destination names nothing, or something that is not a folder
};

// The failure a run's status stands for, or nothing when the run did start.
std::optional<StartFailure> startFailureOf(CopyRunResult::Status status);

// One line saying why the run could not start, naming path (the playlist, or the destination for
// DestinationNotAFolder) and, when given, the reader's reason:
// "no such playlist: /m/a.pls", "cannot read playlist: /m/b.pls: Not a regular file".
std::string startFailureLine(StartFailure failure, std::string_view path, std::string_view reason = {});

// The line that follows the summary of a run stopped before its end.
std::string stoppedLine();
// The same for the run of result: after its last entry, while the copies were written to the device, it says
// that they are complete.
std::string stoppedLine(const CopyRunResult& result);

} // namespace carrytune
