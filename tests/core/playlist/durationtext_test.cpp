#include "playlist/durationtext.h"

#include <gtest/gtest.h>

using namespace carrytune;

// Playlists write lengths in seconds with -1 for a stream, sometimes with decimals (stream manifests), now
// and then with something else: only a number reads as one.
TEST(durationtext_test, ReadsSecondsAsPlaylistsWriteThem) {
    struct Case {
        std::string_view text;
        std::optional<std::uint64_t> milliseconds;
    };
    for (const auto& c :
         {Case{"215", 215'000}, Case{" 0 ", 0}, Case{"+7", 7000}, Case{"9.97", 9970}, Case{"9.9975", 9998},
          Case{"9.9974", 9997}, Case{"1.", std::nullopt}, Case{"-1", std::nullopt},
          Case{"-0.5", std::nullopt}, Case{"", std::nullopt}, Case{".5", std::nullopt},
          Case{"1e3", std::nullopt}, Case{"12s", std::nullopt}, Case{"1 2", std::nullopt},
          Case{"999999999999", 999'999'999'999'000}, Case{"1000000000000", std::nullopt}}) {
        EXPECT_EQ(parseSeconds(c.text), c.milliseconds) << c.text;
    }
}

TEST(durationtext_test, ReadsWholeMilliseconds) {
    struct Case {
        std::string_view text;
        std::optional<std::uint64_t> milliseconds;
    };
    for (const auto& c :
         {Case{"404309", 404'309}, Case{"\n  5\t", 5}, Case{"+5", 5}, Case{"0", 0}, Case{"-1", std::nullopt},
          Case{"1.5", std::nullopt}, Case{"", std::nullopt}, Case{"5 ms", std::nullopt},
          Case{"999999999999999", 999'999'999'999'999}, Case{"1000000000000000", std::nullopt}}) {
        EXPECT_EQ(parseMilliseconds(c.text), c.milliseconds) << c.text;
    }
}

// M3U and PLS players read a length as whole seconds: the nearest one is written.
TEST(durationtext_test, WritesWholeSecondsRounded) {
    EXPECT_EQ(wholeSecondsText(404'309), "404");
    EXPECT_EQ(wholeSecondsText(9'500), "10");
    EXPECT_EQ(wholeSecondsText(499), "0");
    EXPECT_EQ(wholeSecondsText(0), "0");
}
