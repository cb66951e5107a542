#include "names/numberedname.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using namespace carrytune;

// As many digits as the count needs, at least two, so that names sort in playlist order: 9, 10, 100 and 1000
// entries, each at its first, a middle and its last position.
TEST(numberedname_test, PadsThePositionToTheCountsDigits) {
    struct Case {
        std::size_t position;
        std::size_t count;
        std::string prefix;
    };
    for (const auto& c : {Case{1, 9, "01 - "}, Case{9, 9, "09 - "}, Case{1, 10, "01 - "},
                          Case{10, 10, "10 - "}, Case{1, 100, "001 - "}, Case{42, 100, "042 - "},
                          Case{100, 100, "100 - "}, Case{1, 1000, "0001 - "}, Case{999, 1000, "0999 - "},
                          Case{1000, 1000, "1000 - "}, Case{1, 1, "01 - "}, Case{12, 9, "12 - "}}) {
        EXPECT_EQ(numberPrefix(c.position, c.count), c.prefix) << c.position << " of " << c.count;
    }
    EXPECT_EQ(numberedName(3, 12, "a.mp3"), "03 - a.mp3");
}

// A device that plays a folder by name plays it in the playlist's order.
TEST(numberedname_test, NamesSortInPlaylistOrder) {
    for (const std::size_t count : {9, 10, 100, 1000}) {
        std::vector<std::string> names;
        for (std::size_t position = 1; position <= count; ++position) {
            names.push_back(numberedName(position, count, position % 2 == 0 ? "a.mp3" : "Z.mp3"));
        }
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << count;
    }
}
