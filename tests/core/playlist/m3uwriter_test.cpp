#include "playlist/m3ureader.h"
#include "playlist/m3uwriter.h"
#include "tracks.h"

#include <gtest/gtest.h>

using namespace carrytune;
using test::Track;

namespace {
constexpr std::nullopt_t none = std::nullopt;
constexpr std::string_view head =
    "#EXTM3U\r\n# Written by Carrytune, which replaces this file when it copies the "
    "playlist again\r\n";
} // namespace

// The whole text, spelled out: what a player reading the stick gets.
TEST(m3uwriter_test, WritesAnExtendedM3uWithItsMark) {
    const auto written = writeM3uText(test::listOf({{"01 - a.mp3", "Artist - A", 215'000},
                                                    {"b.mp3", "", none},
                                                    {"Sigur R\xC3\xB3s/c d.mp3", "C", none},
                                                    {"e.mp3", "", 9'500},
                                                    {"b.mp3", "", none}}),
                                      "party");
    EXPECT_EQ(written.text, std::string(head) + "#EXTINF:215,Artist - A\r\n01 - a.mp3\r\n"
                                                "b.mp3\r\n"
                                                "#EXTINF:-1,C\r\nSigur R\xC3\xB3s/c d.mp3\r\n"
                                                "#EXTINF:10,\r\ne.mp3\r\n"
                                                "b.mp3\r\n");
    EXPECT_TRUE(written.leftOut.empty());
}

// A line that the reader would skip or trim is written so that it reads back as the same file: "./" before
// a name that starts with "#" or a blank, a percent-escaped URI reference for one that holds a line break or
// ends with a blank (the lookup tries it decoded). Anything else goes as it is, "%" and "#" included.
TEST(m3uwriter_test, WritesEachNameSoThatItReadsBack) {
    struct Case {
        std::string entry;
        std::string line;
    };
    for (const auto& c :
         {Case{"a.mp3", "a.mp3"}, Case{"#1 Hit.mp3", "./#1 Hit.mp3"}, Case{" a.mp3", "./ a.mp3"},
          Case{"\ta.mp3", "./\ta.mp3"}, Case{"a.mp3 ", "a.mp3%20"}, Case{"a\nb.mp3", "a%0Ab.mp3"},
          Case{"#100% \r.mp3", "%23100%25%20%0D.mp3"}, Case{"a#b.mp3", "a#b.mp3"},
          Case{"100%25.mp3", "100%25.mp3"}, Case{"R&B/x y.mp3", "R&B/x y.mp3"},
          Case{"\xE9t\xE9.mp3", "\xE9t\xE9.mp3"},
          Case{"a\x01"
               "b.mp3",
               "a\x01"
               "b.mp3"}}) {
        const auto written = writeM3uText(EntryList{c.entry}, "");
        EXPECT_EQ(written.text, std::string(head) + c.line + "\r\n") << c.entry;
        EXPECT_EQ(parseM3uText(written.text), EntryList{c.line}) << c.entry;
    }
}

// A title's line break would end the directive and make the rest an entry.
TEST(m3uwriter_test, TitlesStayOnTheirLine) {
    const auto written = writeM3uText(test::listOf({{"a.mp3", "Two\r\nlines\n", 1000}}), "");
    EXPECT_EQ(written.text, std::string(head) + "#EXTINF:1,Two  lines \r\na.mp3\r\n");
    EXPECT_EQ(test::tracksOf(parseM3uTextWithDetails(written.text)),
              (std::vector<Track>{{"a.mp3", "Two  lines", 1000}}));
}

// No file has an empty name or one with a NUL byte: such an entry is reported, not written.
TEST(m3uwriter_test, LeavesOutWhatNamesNoFile) {
    const auto written = writeM3uText(EntryList{"a", "", std::string_view("b\0c", 3), "d"}, "");
    EXPECT_EQ(written.text, std::string(head) + "a\r\nd\r\n");
    EXPECT_EQ(written.leftOut, (std::vector<std::size_t>{1, 2}));
}
