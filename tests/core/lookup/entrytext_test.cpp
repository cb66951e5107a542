#include "lookup/entrytext.h"

#include <gtest/gtest.h>

using namespace carrytune;

// The log shows an entry as a user reads it: read in its playlist's code page, percent-decoded where it is a
// URL or URI reference, and as written where neither gives text.
TEST(entrytext_test, ShowsAnEntryAsAUserReadsIt) {
    struct TextCase {
        EntrySpelling rule;
        std::string codePage;
        std::string entry;
        std::string shown;
    };
    const auto uri = EntrySpelling::UriReferences, paths = EntrySpelling::Paths;
    for (const auto& c : std::vector<TextCase>{
             {uri, "", "Music%20Box/%D0%9A%D0%B8.mp3", "Music Box/Ки.mp3"},
             {uri, "", "file:///home/jane/My%20Song.mp3", "file:///home/jane/My Song.mp3"},
             {paths, "", "file:///home/%D0%9A.mp3", "file:///home/К.mp3"},
             {paths, "", "http://host/%D0%9A.mp3", "http://host/К.mp3"},
             {paths, "", "My%20Song.mp3", "My%20Song.mp3"}, // a path: "%20" is its name
             {uri, "", "100%.mp3", "100%.mp3"},
             {uri, "", "a%0Ab.mp3", "a\nb.mp3"}, // the log escapes the line break
             {paths, "CP1251", "\xCA\xE8\xED\xEE.mp3", "Кино.mp3"},
             {uri, "CP1251", "\xCA\xE8%20\xED\xEE.mp3", "Ки но.mp3"},
             {uri, "CP1252", "Caf%E9.mp3", "Café.mp3"}, // escapes of the code page's bytes
             {uri, "", "Caf%E9.mp3", "Caf%E9.mp3"},     // no text once decoded: as written
             {paths, "CP1251", "\xCA\xE8\x98.mp3", "\xCA\xE8\x98.mp3"},
             {paths, "", "\xCA\xE8\xED\xEE.mp3", "\xCA\xE8\xED\xEE.mp3"},
         }) {
        const auto codePage = c.codePage.empty() ? std::nullopt : std::optional(*CodePage::open(c.codePage));
        EXPECT_EQ(displayedEntry(c.entry, c.rule, codePage ? &*codePage : nullptr), c.shown) << c.entry;
    }
}
