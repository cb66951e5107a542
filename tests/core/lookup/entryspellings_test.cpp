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
