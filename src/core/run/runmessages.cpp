/*
 * Joins fixed wording with the caller's entries, paths and numbers into finished strings, keeping
 * no state between calls. Some functions return only a phrase, meant for the brackets that
 * failedEntry puts after an entry, while others return the whole line. Sizes are worded by
 * humanSize, with the rounding chosen so that a need and the free space beside it don't mislead.
 * Text outside ASCII is spelled as UTF-8 bytes in hex escapes, so it doesn't depend on the
 * character set the source is compiled in. Only entryTooLong shortens what it is given.
 */
#include "run/runmessages.h"

#include "fs/room.h"
#include "playlist/playlistkind.h"

#include <algorithm>

namespace carrytune::messages {
namespace {

// The parts are only views, so each text they point at must outlive the call. Temporaries such as
// the results of std::to_string or humanSize do when they are written inside the call's own
// braces, because they live until the full expression ends. The result owns its bytes.
std::string concat(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts) {
        text += part;
    }
    return text;
}

} // namespace

std::string missingEntry(std::string_view entry) {
    return concat({"Err: ", entry});
}

std::string failedEntry(std::string_view entry, std::string_view reason) {
    return concat({"Err: ", entry, " (", reason, ")"});
}

std::string entryTooLong(std::string_view entry) {
    // The first 64 bytes, not cutting a UTF-8 character in two.
    std::size_t shown = std::min<std::size_t>(entry.size(), 64);
    // A byte of the form 10xxxxxx continues a character, so the cut moves back until it stands
    // before a first byte. With a 70-byte entry whose two-byte character lies at offsets 63 and
    // 64, shown starts at 64, finds the second half there and steps to 63, which leaves the whole
    // character out. An entry of 64 bytes or fewer has shown equal to its size, so the loop never
    // reads past the end.
    while (shown > 0 && shown < entry.size() && (static_cast<unsigned char>(entry[shown]) & 0xC0) == 0x80) {
        --shown;
    }
    // The space after the escaped ellipsis also ends the last hex escape, which would otherwise
    // take in any hex digits that followed it directly.
    return concat({"Err: ", entry.substr(0, shown), "\xE2\x80\xA6 (longer than any path)"});
}

std::string nameTaken(std::string_view entry, std::string_view earlier) {
    return concat({"Err: ", entry, " (name taken by the file of an earlier entry: ", earlier, ")"});
}

std::string differentFileReason() {
    return "a different file of this name is in the destination";
}

// Built from differentFileReason, which planRun also stores as a planned entry's reason, so the
// run and its plan word the clash alike.
std::string differentFile(std::string_view entry) {
    return failedEntry(entry, differentFileReason());
}

std::string flushFailed(std::string_view folder, std::string_view reason) {
    return concat({"Err: ", folder, " (", reason, ")"});
}

// Rounding the need up and the free space down keeps a near miss readable: rounding both to the
// nearest could show the same figure twice and seem to contradict the refusal.
std::string noRoomReason(std::uint64_t needed, std::uint64_t free) {
    return concat({"no room on the destination: needs ", humanSize(needed, Rounding::Up), ", ",
                   humanSize(free, Rounding::Down), " free"});
}

std::string tooLargeReason(std::uint64_t size, std::uint64_t largest) {
    // Only a limit of exactly fatLargestFile gets the fixed FAT wording. Any other limit is shown
    // as a size rounded down, so that the line doesn't promise more than the file system holds.
    const std::string limit =
        largest == fatLargestFile ? "FAT: 4 GiB less one byte" : humanSize(largest, Rounding::Down);
    return concat({"the file is ", humanSize(size, Rounding::Up),
                   ", larger than the destination's file system holds (", limit, ")"});
}

// Used bare by checkRoomFor for a single file, and with the path added by destinationReadOnly for
// a run that can't start.
std::string readOnlyReason() {
    return "the destination is read-only";
}

std::string readsBackDifferentReason() {
    return "the copy on the destination reads back different: the device may be failing or smaller than it "
           "claims";
}

std::string unreadableCopyReason(std::string_view reason) {
    return concat({"the copy on the destination could not be read back: ", reason});
}

std::string copyGoneReason() {
    return "the copy was removed or replaced before it was read back";
}

std::string nameRefused(std::string_view entry) {
    return concat({"Err: ", entry,
                   " (the destination does not allow this name; safe names (--safe-names) give names every "
                   "stick takes)"});
}

std::string playlistNotWritten(std::string_view name, std::string_view reason) {
    return concat({"Err: ", name, " (the playlist was not written: ", reason, ")"});
}

std::string playlistNotOurs() {
    return "a file of that name is there that carrytune did not write; it is left as it is";
}

std::string leftOutOfPlaylist(std::string_view entry, std::string_view playlist) {
    return concat({"Err: ", entry, " (left out of the written playlist ", playlist,
                   ": its name can't be written in that kind of playlist)"});
}

std::string waitingForFolder(std::string_view folder) {
    return concat({"Waiting for another run copying into ", folder, " to end\xE2\x80\xA6"});
}

std::string summary(std::size_t found, std::size_t entries) {
    return concat({"\xD0\x92\xD1\x81\xD0\xB5\xD0\xB3\xD0\xBE ", std::to_string(found),
                   " \xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB\xD0\xBE\xD0\xB2 \xD0\xB8\xD0\xB7 ",
                   std::to_string(entries)});
}

std::string stopped(bool whileFlushing) {
    if (whileFlushing) {
        return "Stopped while the copies were written to the device: they are complete, but eject the device "
               "before unplugging it.";
    }
    return "Stopped before the end of the playlist.";
}

std::string stoppedVerifying() {
    return "Stopped while the copies were read back: those not read back yet are not verified.";
}

std::string destinationGone() {
    return "Stopped: the destination is no longer mounted";
}

std::string noPlaylistChosen() {
    return "choose a playlist first";
}

std::string playlistIsAFolder(std::string_view playlist) {
    return concat({"is a folder, not a playlist: ", playlist});
}

std::string noEntries(std::string_view playlist) {
    return concat({"not a playlist: no entries read: ", playlist});
}

std::string noSuchPlaylist(std::string_view playlist) {
    return concat({"no such playlist: ", playlist});
}

// The extensions come from playlistExtensionList(), so this text needs no list of its own to be
// kept in step.
std::string unknownKind(std::string_view playlist) {
    return concat({"not a playlist of a kind carrytune reads (", playlistExtensionList(), "): ", playlist});
}

std::string unreadablePlaylist(std::string_view playlist, std::string_view reason) {
    return concat({"cannot read playlist: ", playlist, ": ", reason});
}

std::string destinationNotAFolder(std::string_view destination) {
    return concat({"destination is not a folder: ", destination});
}

std::string destinationReadOnly(std::string_view destination) {
    return concat({readOnlyReason(), ": ", destination});
}

// The smallest need is enough to explain the refusal: if that file doesn't fit in the free space,
// no larger need does.
std::string noRoomForAny(std::string_view destination, std::uint64_t smallestNeed, std::uint64_t free) {
    return concat({"no room on the destination for any of the files to copy: the smallest needs ",
                   humanSize(smallestNeed, Rounding::Up), ", ", humanSize(free, Rounding::Down),
                   " free: ", destination});
}

std::string notStartedForRoom() {
    return "Not started: not all files fit on the destination; nothing was copied.";
}

std::string wouldCopy(std::string_view entry, std::uint64_t size) {
    return concat({"Would copy: ", entry, " (", humanSize(size), ")"});
}

std::string alreadyThere(std::string_view entry) {
    return concat({"Already there: ", entry});
}

std::string planTotals(std::size_t files, std::uint64_t bytes, std::uint64_t free, std::size_t leftOut) {
    std::string text = concat(
        {"To copy: ", std::to_string(files), files == 1 ? " file, " : " files, ", humanSize(bytes), "; "});
    // planRun stores noSizeLimit as the free space when roomOf fails. It has to be caught before
    // humanSize would print it as a real amount, and no verdict on fitting is given then, whatever
    // leftOut says.
    if (free == noSizeLimit) {
        return text + "the free space on the destination is not known.";
    }
    text += concat({humanSize(free, Rounding::Down), " free on the destination: "});
    // The verdict rests on leftOut and not on comparing bytes with free. The files may take more
    // space than their sizes add up to, and a file too large for the file system is left out
    // however much is free.
    if (leftOut == 0) {
        return text + "it fits.";
    }
    return text + concat({"it does not fit, ", std::to_string(leftOut),
                          leftOut == 1 ? " file would be left out." : " files would be left out."});
}

std::string dryRunDone() {
    return "Dry run: nothing was written to the destination.";
}

std::string musicFolderNotAFolder(std::string_view folder) {
    return concat({"music folder is not a folder: ", folder});
}

// For a folder that exists but can't be opened; checkRunStart gives destinationNotAFolder when
// directoryExists finds no folder there.
std::string unreadableDestination(std::string_view destination, std::string_view reason) {
    return concat({"cannot open destination: ", destination, ": ", reason});
}

std::string destinationUnmounted(std::string_view destination) {
    return concat({"destination is no longer mounted: ", destination,
                   " is the empty folder a volume was mounted on; plug the volume in again or choose another "
                   "folder"});
}

} // namespace carrytune::messages
