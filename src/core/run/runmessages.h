#pragma once
// Every text a run logs, and why a run could not start: one home, so that the window and the command line
// say the same thing in the same words. Entries and paths are put in as they are; the run shows each line
// with its control characters escaped (see logtext.h).

#include <cstddef>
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
// "Err: FOLDER (REASON)": what was copied into the folder could not be flushed to its device.
std::string flushFailed(std::string_view folder, std::string_view reason);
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
std::string musicFolderNotAFolder(std::string_view folder);
std::string unreadableDestination(std::string_view destination, std::string_view reason);
// Why the window refuses a destination: the empty folder a volume it saw mounted was mounted on.
std::string destinationUnmounted(std::string_view destination);

} // namespace carrytune::messages
