#pragma once
// Every text a run logs, and why a run could not start: one home, so that the window and the command line
// say the same thing in the same words. Entries and paths are put in as they are; the run shows each line
// with its control characters escaped (see logtext.h).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace carrytune::messages {

// "Err: ENTRY": an entry that names no file.
std::string missingEntry(std::string_view entry);
// "Err: ENTRY (REASON)": an entry whose file could not be copied.
std::string failedEntry(std::string_view entry, std::string_view reason);
// "Err: BEGINNING… (longer than any path)": an entry too long to name a file, shown by its first bytes.
std::string entryTooLong(std::string_view entry);
// "Err: ENTRY (name taken by the file of an earlier entry: EARLIER)".
std::string nameTaken(std::string_view entry, std::string_view earlier);
// "Err: ENTRY (a different file of this name is in the destination)": the destination holds a file of the
// entry's name that is not a copy of the entry's file (left as it is).
std::string differentFile(std::string_view entry);
// Its reason alone, for the dry run.
std::string differentFileReason();
// "Err: FOLDER (REASON)": what was copied into the folder could not be flushed to its device.
std::string flushFailed(std::string_view folder, std::string_view reason);
// Why an entry's file is not copied for the room on the destination, for failedEntry: "no room on the
// destination: needs 5.2 MB, 1.1 MB free" (needed rounded up, free down), "the file is 4.3 GB, larger than
// the destination's file system holds (FAT: 4 GiB less one byte)", "the destination is read-only".
std::string noRoomReason(std::uint64_t needed, std::uint64_t free);
std::string tooLargeReason(std::uint64_t size, std::uint64_t largest);
std::string readOnlyReason();
// Why a copy read back from the device (--verify) is not counted, for failedEntry: "the copy on the
// destination reads back different: the device may be failing or smaller than it claims", "the copy on the
// destination could not be read back: REASON", "the copy was removed or replaced before it was read back".
std::string readsBackDifferentReason();
std::string unreadableCopyReason(std::string_view reason);
std::string copyGoneReason();
// "Err: ENTRY (the destination does not allow this name; ...)": a name the destination refused, in a run
// without safe names, naming the option that cleans it.
std::string nameRefused(std::string_view entry);
// "Err: NAME (the playlist was not written: REASON)": the playlist a run writes into its destination.
std::string playlistNotWritten(std::string_view name, std::string_view reason);
// Why: a file of the written playlist's name is there, and this program did not write it.
std::string playlistNotOurs();
// "Err: ENTRY (left out of the written playlist NAME: ...)": a name the playlist's kind can't hold.
std::string leftOutOfPlaylist(std::string_view entry, std::string_view playlist);
// "Waiting for another run copying into FOLDER to end...": another run holds the folder; this one waits.
std::string waitingForFolder(std::string_view folder);
// The closing line, in Russian by design: "Всего <found> файлов из <entries>" ("found of entries files").
std::string summary(std::size_t found, std::size_t entries);
// The line after the summary of a run stopped before its end; whileFlushing: after its last entry, while the
// copies were written to the device, when they are complete.
std::string stopped(bool whileFlushing);
// The line after the summary of a run stopped while its copies were read back.
std::string stoppedVerifying();
// The line after the summary of a run whose destination went away: its path no longer leads to the folder
// the run writes into (a volume unmounted, the folder moved).
std::string destinationGone();

// Why a run could not start, one line each, naming the path: "no such playlist: /m/a.pls".
std::string noPlaylistChosen(); // "choose a playlist first": the path is empty
std::string noSuchPlaylist(std::string_view playlist);
std::string playlistIsAFolder(std::string_view playlist); // "is a folder, not a playlist: P"
std::string noEntries(std::string_view playlist);         // "not a playlist: no entries read: P"
std::string unknownKind(std::string_view playlist);       // lists the extensions read
std::string unreadablePlaylist(std::string_view playlist, std::string_view reason);
std::string destinationNotAFolder(std::string_view destination);
std::string destinationReadOnly(std::string_view destination); // "the destination is read-only: D"
// "no room on the destination for any of the files to copy: the smallest needs 5.2 MB, 1.1 MB free: D"
std::string noRoomForAny(std::string_view destination, std::uint64_t smallestNeed, std::uint64_t free);
// The window's user chose not to run when not all files fit: "Not started: not all files fit on the
// destination; nothing was copied."
std::string notStartedForRoom();

// What a dry run prints, a line per entry and then the totals:
// "Would copy: ENTRY (5.2 MB)", "Already there: ENTRY" (or copied for an earlier entry); failures are the
// run's own "Err: " lines.
std::string wouldCopy(std::string_view entry, std::uint64_t size);
std::string alreadyThere(std::string_view entry);
// "To copy: 3 files, 12.3 MB; 1.1 GB free on the destination: it fits." or "...: it does not fit, 2 files
// would be left out."; free is noSizeLimit where it is not known.
std::string planTotals(std::size_t files, std::uint64_t bytes, std::uint64_t free, std::size_t leftOut);
// The dry run's last line.
std::string dryRunDone();
std::string musicFolderNotAFolder(std::string_view folder);
std::string unreadableDestination(std::string_view destination, std::string_view reason);
// Why the window refuses a destination: the empty folder a volume it saw mounted was mounted on.
std::string destinationUnmounted(std::string_view destination);

} // namespace carrytune::messages
