#pragma once
// The kinds of playlist the program reads, one table row each. Everything that names the kinds is derived
// from the table: the choice by extension, the reader, how entries spell a path, the open dialog's filter,
// the command line's help, the manual and the messages. A new kind is its reader and writer files and one
// row in playlistkinds.cpp.

#include "base/stopcheck.h"
#include "playlist/entrylist.h"
#include "playlist/writtenplaylist.h"

#include <span>
#include <string>
#include <string_view>

namespace carrytune {

// Turns a playlist's text (see playlistText) into its entries. stop is told of the work done; once it has
// stopped, the parser may end early with what it has, which the caller then drops.
using ParseText = EntryList (*)(std::string_view text, StopCheck& stop);

// Turns a list of entries, each a path as it is to be written, with their titles and durations into a
// playlist's text (see writtenplaylist.h); name is the playlist's own name, for the kinds that hold one.
using WriteText = WrittenPlaylist (*)(const EntryList& tracks, std::string_view name);

// How a kind's entries spell a path, beyond a plain path and a file: URL.
enum class EntrySpelling {
    Paths,         // paths only (PLS, WPL)
    UriReferences, // also URI references: an entry holding %XX escapes is tried percent-decoded (M3U, XSPF)
};

struct PlaylistKind {
    std::string_view name;                        // "M3U"
    std::span<const std::string_view> extensions; // ".m3u", ".m3u8": small letters, the dot included
    ParseText parse;
    EntrySpelling spelling;
    std::string_view manual;    // how its entries are read, a phrase for the manual
    std::string_view mimeTypes; // for the desktop entry: "audio/x-mpegurl;application/vnd.apple.mpegurl;"
    ParseText parseWithDetails; // the entries with their titles and durations, as far as the kind has them
    WriteText write;            // a playlist of this kind, as its players write one
    // Parsed as XML by expat, which reads UTF-8: a text in a legacy code page is converted before it is
    // parsed (the other kinds are parsed on their bytes, which any code page read keeps ASCII in).
    bool xml;
};

// Every kind, in the order they are listed to the user.
std::span<const PlaylistKind> playlistKinds();

// The kind of the playlist at path, by its extension in any case of ASCII letters; nullptr for any other
// extension or none. "Party.M3U8" -> M3U; "a.pls/b" -> nullptr.
const PlaylistKind* playlistKindOf(std::string_view path);

// Every extension, for a message: ".pls, .wpl, .m3u, .m3u8, .xspf".
std::string playlistExtensionList();
// Every kind with its extensions, for a sentence: "PLS (.pls), WPL (.wpl), M3U (.m3u, .m3u8) or XSPF
// (.xspf)".
std::string playlistKindList();

} // namespace carrytune
