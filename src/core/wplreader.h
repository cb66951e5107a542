#pragma once
// The WPL reader.

#include "entrylist.h"

#include <string>

namespace carrytune {

// Reads the entries of a WPL playlist, taken as lines of text (see splitTextLines), not parsed as XML. A line
// that holds `<media src="` (capitals and small letters distinct) yields one entry: the text between the
// first such match and the next `"` on that line, with its XML character references decoded (see
// decodeXmlReferences); the entry is empty when no `"` follows on that line. Other lines, and further matches
// on the same line, are skipped.
//
// When FileName names no existing file (see fileExists), answers false and leaves List as it was. Otherwise
// List is replaced: on success it holds the entries, possibly none, and the answer is true; when the file
// can't be read (not a regular file, an I/O error) the answer is false, List is empty and *reason, when
// given, says why.
bool ReadWplFile(const std::string& FileName, EntryList& List, std::string* reason = nullptr);

} // namespace carrytune
