#include "run/runmessages.h"

#include "playlist/playlistkind.h"

#include <algorithm>

namespace carrytune::messages {
namespace {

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
    while (shown > 0 && shown < entry.size() && (static_cast<unsigned char>(entry[shown]) & 0xC0) == 0x80) {
        --shown;
    }
    return concat({"Err: ", entry.substr(0, shown), "\xE2\x80\xA6 (longer than any path)"});
}

std::string nameTaken(std::string_view entry, std::string_view earlier) {
    return concat({"Err: ", entry, " (name taken by the file of an earlier entry: ", earlier, ")"});
}

std::string differentFile(std::string_view entry) {
    return concat({"Err: ", entry, " (a different file of this name is in the destination)"});
}

std::string flushFailed(std::string_view folder, std::string_view reason) {
    return concat({"Err: ", folder, " (", reason, ")"});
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

std::string unknownKind(std::string_view playlist) {
    return concat({"not a playlist of a kind carrytune reads (", playlistExtensionList(), "): ", playlist});
}

std::string unreadablePlaylist(std::string_view playlist, std::string_view reason) {
    return concat({"cannot read playlist: ", playlist, ": ", reason});
}

std::string destinationNotAFolder(std::string_view destination) {
    return concat({"destination is not a folder: ", destination});
}

std::string musicFolderNotAFolder(std::string_view folder) {
    return concat({"music folder is not a folder: ", folder});
}

std::string unreadableDestination(std::string_view destination, std::string_view reason) {
    return concat({"cannot open destination: ", destination, ": ", reason});
}

std::string destinationUnmounted(std::string_view destination) {
    return concat({"destination is no longer mounted: ", destination,
                   " is the empty folder a volume was mounted on; plug the volume in again or choose another "
                   "folder"});
}

} // namespace carrytune::messages
