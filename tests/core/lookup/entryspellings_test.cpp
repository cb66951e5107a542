#include "lookup/entryspellings.h"

#include <gtest/gtest.h>

using namespace carrytune;

// The spellings come in a fixed order, the entry as written first; each is tried only when the ones before
// name no file.
TEST(entryspellings_test, TriesTheSpellingsInOrder) {
    struct SpellingCase {
        EntrySpelling rule;
        std::string entry;
        std::vector<std::string> spellings;
    };
    const auto uri = EntrySpelling::UriReferences;
    for (const auto& c : std::vector<SpellingCase>{
             {uri, "a\\b%20c.mp3", {"a\\b%20c.mp3", "a\\b c.mp3", "a/b c.mp3", "a/b%20c.mp3"}},
             {EntrySpelling::Paths, "a\\b%20c.mp3", {"a\\b%20c.mp3", "a/b%20c.mp3"}},
             {uri, "/x\\y%2e.mp3", {"/x\\y%2e.mp3", "/x\\y..mp3"}},
             {uri, "file:///m%C3%BCsic/a.mp3", {"file:///m%C3%BCsic/a.mp3", "/m\xC3\xBCsic/a.mp3"}},
             {uri, "100%.mp3", {"100%.mp3"}},
             {uri, "C:\\a%20b.mp3", {"C:\\a%20b.mp3"}},
             {uri, std::string("a%20b") + '\0', {}},
         }) {
        EXPECT_EQ(entrySpellings(c.entry, c.rule), c.spellings) << c.entry;
    }
}

// An entry on a Windows drive or share names a path below it; every other entry names none, an absolute
// POSIX path included, however much it looks like one.
TEST(entryspellings_test, PathsBelowADriveOrShare) {
    struct DriveCase {
        EntrySpelling rule;
        std::string entry;
        std::vector<std::string> paths;
    };
    const auto uri = EntrySpelling::UriReferences;
    const auto paths = EntrySpelling::Paths;
    for (const auto& c : std::vector<DriveCase>{
             {paths, "E:\\Muzika\\Artist\\song.mp3", {"Muzika/Artist/song.mp3"}},
             {paths, "c:/Users/jane/Music/x.mp3", {"Users/jane/Music/x.mp3"}},
             {paths, "C:\\Music/mixed\\x.mp3", {"Music/mixed/x.mp3"}},
             {paths, "C:\\Music\\\\.\\x.mp3", {"Music/x.mp3"}},
             {paths, "C:\\..\\..\\Music\\a\\..\\x.mp3", {"Music/x.mp3"}}, // never above the drive's top
             {paths, "\\\\server\\music\\Classical\\track01.mp3", {"Classical/track01.mp3"}},
             {paths, "\\\\?\\C:\\Music\\x.mp3", {"Music/x.mp3"}},
             {paths, "\\\\?\\UNC\\server\\music\\x.mp3", {"x.mp3"}},
             {paths, "file:///C:/Users/jane/My%20Music/x.mp3", {"Users/jane/My Music/x.mp3"}},
             {paths, "FILE://localhost/c|/x%25.mp3", {"x%.mp3"}},
             {paths, "file:/D:/x.mp3", {"x.mp3"}},
             {paths, "file://server/music/Classical/a%20b.mp3", {"Classical/a b.mp3"}},
             {paths, "file://///server/music/x.mp3", {"x.mp3"}},
             // escapes in a plain drive path: decoded too where the kind's entries are URI references
             {uri, "C:\\My%20Music\\x.mp3", {"My%20Music/x.mp3", "My Music/x.mp3"}},
             {paths, "C:\\My%20Music\\x.mp3", {"My%20Music/x.mp3"}},
             // naming no file below a drive or share
             {paths, "C:\\", {}},
             {paths, "C:\\Music\\", {}},
             {paths, "C:\\Music\\..", {}},
             {paths, "\\\\server\\music", {}},
             {paths, "\\\\server\\music\\", {}},
             {paths, "\\\\server", {}},
             {paths, "C:x.mp3", {}},
             {paths, "file:///C:/a%00.mp3", {}},
             {paths, std::string("C:\\a") + '\0' + ".mp3", {}},
             // not on a drive or share
             {paths, "//server/music/x.mp3", {}},
             {paths, "/media/jane/E/x.mp3", {}},
             {paths, "file:///home/jane/x.mp3", {}},
             {paths, "file://localhost/home/jane/x.mp3", {}},
             {paths, "Music\\x.mp3", {}},
             {uri, "http://server/music/x.mp3", {}},
         }) {
        EXPECT_EQ(driveRelativePaths(c.entry, c.rule), c.paths) << c.entry;
    }
}
