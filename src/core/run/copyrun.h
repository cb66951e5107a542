#pragma once
// The copy run: a playlist's files gathered into one folder.
//
// A run first checks its playlist and destination (see runstart.h) and reads the playlist with its kind's
// reader; when it can't start, it answers the Failure whose text both programs show, and logs nothing. Then,
// for each entry in order: an entry that names an existing file (not a folder), in any of the spellings
// playlists use (see docs/resolution.md), is copied into the destination under the file's own name unless a
// file of that name is there already, and counted as found; any other entry is logged as "Err: " + entry. A
// file of that name that was there is counted only when it is a copy of the entry's file (same size and
// modification time, see lookup/samecopy.h); a different one is logged and not counted, and never touched. A
// copy that fails is logged with its reason and not counted. One name holds one file: a file this run copied,
// named again in any spelling, is found and not copied again; a different file whose name an earlier entry's
// copy took is logged and not counted. What was copied is kept within a bound of what is on the device
// (docs/writebehind.md), and settled before the summary line, which closes the log (see runmessages.h for
// every line). A stop ends the run with the summary so far and the stopped line. An exception (out of memory,
// one thrown by a hook) ends it with the summary so far and the exception's text as one more line.
// Options change the names files get there (destinationnames.h) and add a playlist written after the copies
// (playlistwriting.h), before the summary; a run that stopped or failed writes none.
//
// The destination is opened when the run starts and held to its end: whatever its path leads to later, the
// copies go into that folder. At least once a second, and before the summary, the run checks that the path
// still leads there; when it no longer does (the volume was unmounted, the folder moved), the run stops as
// a stop does and says so ("Stopped: the destination is no longer mounted").

#include "base/failure.h"
#include "run/runoptions.h"
#include "run/runplan.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace carrytune {

// Where a run stands, for a progress display.
struct RunProgress {
    std::size_t entriesDone = 0;   // entries finished
    std::size_t entries = 0;       // entries in the list
    std::uint64_t fileDone = 0;    // bytes copied of the file under way
    std::uint64_t fileSize = 0;    // its size; 0 between files
    std::uint64_t bytesCopied = 0; // bytes copied by the run so far, the file under way included
    std::size_t filesCopied = 0;   // files copied by the run so far
    // Since when the run has been waiting for the device it writes to, or the clock's epoch while it is not.
    // Waits that follow each other with shorter breaks than they last (streaming onto a slow stick) count as
    // one, so that a display can tell a run held back by its device from one that waits now and then.
    std::chrono::steady_clock::time_point deviceWaitSince{};
    // With verify: true once the copies are read back from the device, copiesVerified of copiesToVerify.
    bool verifying = false;
    std::size_t copiesVerified = 0;
    std::size_t copiesToVerify = 0;
};

struct CopyRunHooks {
    // Takes one log line, without a line break, control characters escaped. Required.
    std::function<void(std::string_view line)> log;
    // Runs after each entry, the last one included.
    std::function<void()> afterEntry;
    // Told the run's progress between chunks of a file and after each entry.
    std::function<void(const RunProgress&)> progress;
    // Asked once before anything is written when some of the files to copy will not fit and others will
    // (plan.leftOut() > 0): true copies what fits, false ends the run before it starts. Unset: what fits is
    // copied, the others logged one by one.
    std::function<bool(const RunPlan& plan)> confirmShortfall;
    // Asked between chunks, between entries and between the waits for a device; true ends the run at once,
    // nothing new finished, the partial copy removed, what is left of the flush left to the system.
    std::function<bool()> stopRequested;
};

// How a run that started went.
struct RunReport {
    enum class Ending {
        Finished,             // through its list
        Stopped,              // stopRequested answered true before the last entry was done
        StoppedWhileFlushing, // ... after it, while the copies were written to the device
        DestinationGone,      // the destination's path no longer led to the folder the run copied into
        Failed,               // an exception ended it
    };
    Ending ending = Ending::Finished;
    std::size_t found = 0;   // entries whose file is at the destination now: copied, or there before the run
    std::size_t entries = 0; // entries in the list
    std::size_t errors = 0;  // "Err: " lines written
};

// Runs the copy of playlist's entries into destination, as options ask. The playlist is opened as given;
// only the choice of reader goes by its extension, in any case.
Expected<RunReport> runCopy(const std::string& playlist, const std::string& destination,
                            const CopyRunHooks& hooks, const RunOptions& options = {});

class DestinationNames;
// The same, with the names the run's files get shared with the other runs of a batch (see
// severalplaylists.h).
Expected<RunReport> runCopy(const std::string& playlist, const std::string& destination,
                            const CopyRunHooks& hooks, const RunOptions& options, DestinationNames& names);

} // namespace carrytune
