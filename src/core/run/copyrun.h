#pragma once
// The copy run: a playlist's files gathered into one folder.
//
// The run reads the playlist with the reader its extension chooses (see playlistKindOf, readPlaylist), then
// for each entry in order: an entry that names an existing file (not a directory), as written or in one of
// the other spellings playlists use (Windows paths, file: URLs; see entryresolver.h), is copied into the
// destination folder under the file's own name unless a file of that name is there already, and counted as
// found; any other entry is logged as "Err: " + entry. A copy that fails is logged as "Err: " + entry + " ("
// + reason + ")" and not counted. Relative entries are taken from the folder that holds the playlist. The log
// shows each entry as the playlist wrote it, control characters shown escaped (see logtext.h), so that each
// line of the log is one line.
//
// One name holds one file, names compared as the destination's file system compares them: a file that was
// there before the run is found; a file this run copied already, named again in any spelling, is found and
// not copied again; a different file whose name an earlier entry's copy took is logged as "Err: " + entry +
// " (name taken by the file of an earlier entry: " + earlier entry + ")" and not counted.
//
// What was copied is kept within a bound of what is on the device while the run goes on (see
// writebehind.h), and before the summary line each file system copied into is settled: the rest waited for
// step by step, then flushed; a flush error is logged as "Err: " + folder + " (" + reason + ")". While the
// run waits for a device its progress says so (RunProgress::deviceWaitSince). The run closes with the
// summary line (see summaryLine).
//
// Nothing is logged when the run can't start: no such playlist, an unknown extension, an unreadable playlist.
// An exception in the run (out of memory, one thrown by a hook) ends it with the summary line so far and the
// exception's text as one more line.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace carrytune {

// Where a run stands, for a progress display.
struct RunProgress {
    std::size_t entriesDone = 0; // entries finished
    std::size_t entries = 0;     // entries in the list
    std::uint64_t fileDone = 0;  // bytes copied of the file under way
    std::uint64_t fileSize = 0;  // its size; 0 between files
    // Since when the run has been waiting for the device it writes to, or the clock's epoch while it is not.
    // Waits that follow each other with shorter breaks than they last (streaming onto a slow stick) count as
    // one, so that a display can tell a run held back by its device from one that waits now and then.
    std::chrono::steady_clock::time_point deviceWaitSince{};
};

struct CopyRunHooks {
    // The destination folder, asked afresh before each entry that needs it. Required.
    std::function<std::string()> destination;
    // Takes one log line, without a line break. Required.
    std::function<void(std::string_view line)> log;
    // Runs after each entry, the last one included (the window delivers pending events here).
    std::function<void()> afterEntry;
    // Told the run's progress between chunks of a file and after each entry.
    std::function<void(const RunProgress&)> progress;
    // Asked between chunks, between entries and between the waits for a device; true ends the run at once,
    // nothing new finished, the partial copy removed, what is left of the flush left to the system, the
    // summary so far logged.
    std::function<bool()> stopRequested;
};

struct CopyRunResult {
    enum class Status {
        Finished,    // the run went through its list
        NoPlaylist,  // the playlist path names no existing file; nothing logged
        UnknownKind, // the extension is no playlist kind's (see playlistKindOf); nothing logged
        Unreadable,  // the reader answered false; nothing logged
        Interrupted, // stopRequested answered true (while reading the playlist: the summary is "0 of 0")
        Failed,      // an exception ended the run
    };
    Status status = Status::Finished;
    std::size_t found = 0;   // entries whose file is at the destination now: copied, or there before the run
    std::size_t entries = 0; // entries in the list
    std::size_t errors = 0;  // "Err: " lines written
    bool stoppedWhileFlushing = false; // Interrupted after the last entry, while waiting for the device
    std::string reason;                // why the playlist was unreadable, or the exception's text
};

// Runs the copy of playlist's entries into hooks.destination(). The playlist is opened as given; only the
// choice of reader goes by its lowered extension.
CopyRunResult runCopy(const std::string& playlist, const CopyRunHooks& hooks);

// The closing line: "Всего <found> файлов из <entries>", UTF-8.
std::string summaryLine(std::size_t found, std::size_t entries);

} // namespace carrytune
