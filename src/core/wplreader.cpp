/*
 * Fetches the file's bytes through readPlaylistBytes, cuts them into lines and pulls one quoted
 * value out of each matching line by plain text search, decoding it before it joins the list.
 */
#include "wplreader.h"

#include "playlistfile.h"
#include "textfile.h"
#include "xmlrefs.h"

#include <string_view>

namespace carrytune {

bool ReadWplFile(const std::string& FileName, EntryList& List, std::string* reason) {
    std::string bytes;
    if (!readPlaylistBytes(FileName, List, bytes, reason)) {
        return false;
    }
    constexpr std::string_view opening = "<media src=\"";
    // The lines are views into bytes, so bytes must stay unchanged until the loop ends.
    for (const auto line : splitTextLines(bytes)) {
        const auto start = line.find(opening);
        if (start == std::string_view::npos) {
            continue;
        }
        const auto valueStart = start + opening.size();
        const auto quote = line.find('"', valueStart);
        if (quote == std::string_view::npos) {
            List.emplace_back();
        } else {
            List.push_back(decodeXmlReferences(line.substr(valueStart, quote - valueStart)));
        }
    }
    return true;
}

} // namespace carrytune
