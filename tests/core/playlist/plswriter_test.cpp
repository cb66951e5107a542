#include "playlist/plsreader.h"
#include "playlist/plswriter.h"
#include "tracks.h"

#include <gtest/gtest.h>

using namespace carrytune;
using test::Track;

namespace {
constexpr std::nullopt_t none = std::nullopt;
constexpr std::string_view head =
    "[playlist]\r\n; Written by Carrytune, which replaces this file when it copies the playlist again\r\n";
} // namespace

// The whole text, spelled out: version 2, keys numbered from 1 in order, lengths in whole seconds.
TEST(plswriter_test, WritesAPlsOfVersion2WithItsMark) {
    const auto written = writePlsText(test::listOf({{"01 - a.mp3", "Artist - A", 215'000},
                                                    {"b.mp3", "", none},
                                                    {"Sigur R\xC3\xB3s/c.mp3", "", 404'309},
                                                    {"b.mp3", "B", none}}),
                                      "party");
    EXPECT_EQ(written.text, std::string(head) + "File1=01 - a.mp3\r\nTitle1=Artist - A\r\nLength1=215\r\n"
                                                "File2=b.mp3\r\n"
                                                "File3=Sigur R\xC3\xB3s/c.mp3\r\nLength3=404\r\n"
                                                "File4=b.mp3\r\nTitle4=B\r\n"
                                                "NumberOfEntries=4\r\nVersion=2\r\n");
    EXPECT_TRUE(written.leftOut.empty());
}

// Reading trims blanks around a value and takes off a pair of quotes around it: such values are quoted.
TEST(plswriter_test, QuotesValuesThatReadingWouldChange) {
    struct Case {
        std::string value;
        std::string written;
    };
    for (const auto& c :
         {Case{"a.mp3", "a.mp3"}, Case{" a.mp3", "\" a.mp3\""}, Case{"a.mp3\t", "\"a.mp3\t\""},
          Case{"\"a.mp3\"", "\"\"a.mp3\"\""}, Case{"'a'", "\"'a'\""}, Case{"\"a", "\"a"},
          Case{"a=b;c[d].mp3", "a=b;c[d].mp3"}, Case{"'", "'"}}) {
        const auto written = writePlsText(test::listOf({{c.value, c.value, none}}), "");
        EXPECT_EQ(written.text, std::string(head) + "File1=" + c.written + "\r\nTitle1=" + c.written +
                                    "\r\nNumberOfEntries=1\r\nVersion=2\r\n")
            << c.value;
        EXPECT_EQ(test::tracksOf(parsePlsTextWithDetails(written.text)),
                  (std::vector<Track>{{c.value, c.value, none}}))
            << c.value;
    }
}

// A value ends at the line's end: an entry with a line break can't be written (the run reports it), a
// title's line break becomes a space. The numbers go on without a gap.
TEST(plswriter_test, LeavesOutEntriesWithLineBreaks) {
    const auto written = writePlsText(
        test::listOf({{"a", "", none}, {"b\nc", "", none}, {"", "", none}, {"d", "x\ry", none}}), "");
    EXPECT_EQ(written.text,
              std::string(head) + "File1=a\r\nFile2=d\r\nTitle2=x y\r\nNumberOfEntries=2\r\nVersion=2\r\n");
    EXPECT_EQ(written.leftOut, (std::vector<std::size_t>{1, 2}));
}
