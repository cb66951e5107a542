#pragma once
// The XSPF reader.

#include "base/stopcheck.h"
#include "playlist/entrylist.h"

#include <string_view>

namespace carrytune {

// The entries of an XSPF playlist's text, read as XML (see parseXml): for every track element that is a child
// of a trackList element, in document order, the text of its first location child, references decoded and
// blanks at either end trimmed, up to the location's first child element. A track without a location gives
// nothing; an empty location gives an empty entry. The location is a URI, handed on as written: a file:// URL
// or a percent-escape stays as it is.
//
// A text that is not well-formed is scanned instead: every "<track" not followed by a letter, digit or "_",
// up to the next "</track>", gives the text between its first "<location>" and the next "</location>",
// trimmed, its references decoded (see decodeXmlReferences) and its other bytes as they are.
// stop is told of the bytes gone through; once it stops, the answer is what was found so far.
EntryList parseXspfText(std::string_view text, StopCheck& stop);
EntryList parseXspfText(std::string_view text);

// The same entries with their details: the text of the track's first title child (references decoded, blanks
// at either end trimmed; empty is none) and of its first duration child (milliseconds). A scanned text gives
// the text between the first "<title>" and the next "</title>" of the track's text, and so for duration.
// "<track><location>a.mp3</location><title>B</title><duration>404309</duration></track>" -> {"a.mp3", title
// "B", 404309 ms}.
EntryList parseXspfTextWithDetails(std::string_view text, StopCheck& stop);
EntryList parseXspfTextWithDetails(std::string_view text);

} // namespace carrytune
