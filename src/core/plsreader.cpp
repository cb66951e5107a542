#include "plsreader.h"

#include "inifile.h"
#include "paths.h"
#include "textfile.h"

namespace carrytune {

bool ReadPlsFile(const std::string& FileName, EntryList& List, std::string* reason) {
    if (!fileExists(FileName)) {
        return false;
    }
    List.clear();
    std::string bytes;
    if (!readWholeFile(FileName, bytes, reason)) {
        return false;
    }
    const IniFile ini(std::move(bytes));
    for (unsigned n = 1;; ++n) {
        const auto value = ini.value("playlist", "File" + std::to_string(n));
        if (!value || value->empty()) {
            break;
        }
        List.emplace_back(*value);
    }
    return true;
}

} // namespace carrytune
