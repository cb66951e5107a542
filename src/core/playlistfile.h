#pragma once
// The start both playlist readers share.

#include "entrylist.h"

#include <string>

namespace carrytune {

// When fileName names no existing file (see fileExists), answers false and leaves list as it was. Otherwise
// empties list and reads the file's bytes; answers false when it can't be read (not a regular file, an I/O
// error), with *reason, when given, saying why.
bool readPlaylistBytes(const std::string& fileName, EntryList& list, std::string& bytes, std::string* reason);

} // namespace carrytune
