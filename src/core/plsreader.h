#pragma once
// The PLS reader.

#include "entrylist.h"

#include <string>

namespace carrytune {

// Reads the entries of a PLS playlist: the values of the keys File1, File2, ... of section "playlist", in
// number order, not file order, up to the first key that is missing or empty. Other keys and sections are
// ignored. The INI rules are those of IniFile.
//
// When FileName names no existing file (see fileExists), answers false and leaves List as it was. Otherwise
// List is replaced: on success it holds the entries, possibly none, and the answer is true; when the file
// can't be read (not a regular file, an I/O error) the answer is false, List is empty and *reason, when
// given, says why.
bool ReadPlsFile(const std::string& FileName, EntryList& List, std::string* reason = nullptr);

} // namespace carrytune
