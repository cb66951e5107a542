#pragma once
// The entry list: one text per playlist entry, in file order, each a path exactly as the playlist wrote it
// (absolute or relative). Duplicates and empty texts stay in the list. Entries are byte strings, unconverted.

#include <string>
#include <vector>

namespace carrytune {

using EntryList = std::vector<std::string>;

} // namespace carrytune
