#pragma once
// One name per file among the files a run puts into one folder, when names were made to fit a stick: two
// different files whose names came out the same (or the same but for case, as a stick compares them) must
// not meet at one name, where the later would be dropped.
//
// The first file to ask for a name gets it; a different file asking for a name already given gets it with
// " (2)" before its extension, or " (3)", ..., the first one free, cut to fit stickNameUnits (see
// cutToUnits). A file asking again gets what it got before. Answers depend only on the order of asking, so a
// run over the same playlist again makes the same names and finds its earlier copies there. Nothing fails.

#include "fs/fileid.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace carrytune {

class UniqueNames {
public:
    // The name file is to have in the folder, made from name (a name every stick takes, see stickSafeName).
    // {file A, "a.mp3"} -> "a.mp3"; then {file B, "A.mp3"} -> "A (2).mp3"; then {file A, "a.mp3"} -> "a.mp3".
    std::string claim(const FileId& file, std::string_view name);

private:
    // Names given, as a stick compares them, and the file each was given to.
    std::unordered_map<std::string, FileId> m_owners;
    // For a name asked for and found taken: the number the next search starts from.
    std::unordered_map<std::string, std::size_t> m_nextNumber;
    // What a file got for a name that was taken when it asked (by file, then name as compared).
    struct Asked {
        FileId file;
        std::string name;
        bool operator==(const Asked& other) const { return file == other.file && name == other.name; }
    };
    struct AskedHash {
        std::size_t operator()(const Asked& asked) const;
    };
    std::unordered_map<Asked, std::string, AskedHash> m_renamed;
};

// name with " (number)" before its extension (see extensionStart), cut to fit stickNameUnits.
// ("a.mp3", 2) -> "a (2).mp3".
std::string numberedCopyName(std::string_view name, std::size_t number);

} // namespace carrytune
