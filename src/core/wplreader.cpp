#include "wplreader.h"

#include "paths.h"
#include "textfile.h"
#include "xmlrefs.h"

#include <string_view>

namespace carrytune {

bool ReadWplFile(const std::string& FileName, EntryList& List, std::string* reason) {
    if (!fileExists(FileName)) {
        return false;
    }
    List.clear();
    std::string bytes;
    if (!readWholeFile(FileName, bytes, reason)) {
        return false;
    }
    constexpr std::string_view opening = "<media src=\"";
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
