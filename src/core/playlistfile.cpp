/*
 * Reads a playlist's bytes whole, emptying the caller's list once the file is known to exist.
 */
#include "playlistfile.h"

#include "paths.h"
#include "textfile.h"

namespace carrytune {

bool readPlaylistBytes(const std::string& fileName, EntryList& list, std::string& bytes,
                       std::string* reason) {
    if (!fileExists(fileName)) {
        return false;
    }
    // Done before reading, so a failed read leaves no old entries.
    list.clear();
    return readWholeFile(fileName, bytes, reason);
}

} // namespace carrytune
