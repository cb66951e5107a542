#pragma once
// What a user may ask of a run beyond its playlist and destination. Every option is off by default: a run
// with the defaults does what a run has always done. Both programs fill it, the command line from its
// options, the window from its settings.

namespace carrytune {

// Which playlist a run writes into the destination after its copies (see playlistwriting.h).
enum class PlaylistWriting {
    None, // none
    M3u8, // an extended M3U in UTF-8, "party.pls" -> "party.m3u8"
    Same, // the source's own kind, under the source's own extension
};

struct RunOptions {
    // Playlist writing, destination names and folders (see playlistwriting.h, destinationnames.h).
    PlaylistWriting writePlaylist = PlaylistWriting::None;
    bool number = false;            // "01 - name.mp3": names in playlist order
    bool safeNames = false;         // names every FAT, exFAT and NTFS stick takes
    bool folderPerPlaylist = false; // each playlist's files in a folder named after it
};

} // namespace carrytune
