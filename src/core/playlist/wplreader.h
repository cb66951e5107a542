#pragma once
// The WPL reader.

#include "base/stopcheck.h"
#include "playlist/entrylist.h"

#include <string>
#include <string_view>

namespace carrytune {

// The entries of a WPL playlist's text, read as XML (see parseXml): the src attribute of every media element,
// in document order, whatever the order of the attributes, their quotes, the line breaks or the number of
// elements on a line; references decoded. A media element without src gives nothing; a playlist without
// media elements (a smart playlist, which holds a query) gives no entries.
//
// A text that is not well-formed (cut short, edited by hand, in a legacy code page) is scanned instead: every
// "<media" not followed by a letter, digit or "_", whose tag holds, before its first ">", a blank and then
// src, blanks, "=", blanks and a value in double or single quotes (the value may hold ">" and line breaks)
// gives that value, its references decoded (see decodeXmlReferences) and its other bytes as they are. The
// scan goes on after the value. "<media src='a&amp;b'><media tid=1 src=\"c\">" -> {"a&b", "c"}.
// stop is told of the bytes gone through; once it stops, the answer is what was found so far.
EntryList parseWplText(std::string_view text, StopCheck& stop);
EntryList parseWplText(std::string_view text);

// The same entries with their details, from the media element's attributes as some players write them:
// trackTitle (the title; empty is none) and duration (milliseconds). A text that is not well-formed gives its
// entries without details. "<media src=\"a.mp3\" trackTitle=\"B\" duration=\"185364\"/>" -> {"a.mp3",
// title "B", 185364 ms}.
EntryList parseWplTextWithDetails(std::string_view text, StopCheck& stop);
EntryList parseWplTextWithDetails(std::string_view text);

// The WPL reader's contract: when FileName names no existing file (see fileExists), answers false and
// leaves List as it was. Otherwise List is replaced: with the entries, possibly none, and true; or, when the
// file can't be read (not a regular file, an I/O error, over maxPlaylistSize), with nothing, and false.
bool ReadWplFile(const std::string& FileName, EntryList& List);

} // namespace carrytune
