#pragma once
// What a user may ask of a run beyond its playlist and destination. Every option is off by default: a run
// with the defaults does what a run has always done. Both programs fill it, the command line from its
// options, the window from its settings.

#include <string>

namespace carrytune {

// Which playlist a run writes into the destination after its copies (see playlistwriting.h).
enum class PlaylistWriting {
    None, // none
    M3u8, // an extended M3U in UTF-8, "party.pls" -> "party.m3u8"
    Same, // the source's own kind, under the source's own extension
};

struct RunOptions {
    // Read and resolve everything, print what a run would do, write nothing (see dryrun.h).
    bool dryRun = false;
    // Read each copy back from the device at the end and compare it with what was read from its source; a
    // copy that differs is removed and logged (see copyverifier.h).
    bool verify = false;
    // The legacy code page the playlist is written in, as iconv names it ("CP1251", "KOI8-R"), instead of the
    // one found from its text; a name of UTF-8 asks for none. A playlist with a byte order mark is Unicode
    // whatever this says. Empty: found from the text (see docs/codepages.md).
    std::string codePage;
    // A folder holding the content of the Windows drive or share the playlist's entries name
    // ("E:\Music\a.mp3"
    // -> MUSICFOLDER/Music/a.mp3), looked in after the folders above the playlist. Empty: none.
    std::string musicFolder;

    // Playlist writing, destination names and folders (see playlistwriting.h, destinationnames.h).
    PlaylistWriting writePlaylist = PlaylistWriting::None;
    bool number = false;            // "01 - name.mp3": names in playlist order
    bool safeNames = false;         // names every FAT, exFAT and NTFS stick takes
    bool folderPerPlaylist = false; // each playlist's files in a folder named after it
};

} // namespace carrytune
