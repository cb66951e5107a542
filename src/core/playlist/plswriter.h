#pragma once
// The PLS writer.

#include "playlist/entrylist.h"
#include "playlist/writtenplaylist.h"

#include <string_view>

namespace carrytune {

// A PLS playlist of version 2 of tracks, each entry a path as it is to be written ("/" between folders),
// lines ending in CR LF: "[playlist]", the mark, then for the Nth entry written FileN, TitleN when it has a
// title (a line break in it becomes a space) and LengthN when it has a duration (whole seconds, rounded),
// then NumberOfEntries and Version=2. A value that trimming or unquoting would change (blanks at either end,
// or quotes around it) is written in double quotes, so parsePlsText gives it back. An entry that holds a line
// break can't be a PLS value: it is left out, as is any unwritable entry (see isWritableEntry). name is not
// written.
// {"a.mp3" (title "A", 215000 ms), " b.mp3"} -> "[playlist]\r\n; Written by Carrytune, ...\r\n"
// "File1=a.mp3\r\nTitle1=A\r\nLength1=215\r\nFile2=\" b.mp3\"\r\nNumberOfEntries=2\r\nVersion=2\r\n".
WrittenPlaylist writePlsText(const EntryList& tracks, std::string_view name);

} // namespace carrytune
