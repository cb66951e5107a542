#include "playlist/entrylist.h"

#include <gtest/gtest.h>

using namespace carrytune;

// Entries share one buffer: each must read back as itself however the list was built, empty ones included,
// and a change to the last must not touch the others.
TEST(entrylist_test, EachEntryReadsBackAsItselfWhateverWasDoneToTheLast) {
    EntryList list;
    list.push_back("a.mp3");
    list.push_back("");
    list.push_back("  b  ");
    list.keepOfLast(2, 1);
    list.appendToLast(".ogg");
    list.push_back({});
    list.appendToLast(std::string_view("c\0d", 3));
    list.push_back("x");
    list.keepOfLast(0, 0);

    const EntryList expected{"a.mp3", "", "b.ogg", std::string_view("c\0d", 3), ""};
    EXPECT_EQ(list, expected);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[2], "b.ogg");
    EXPECT_EQ(list.back(), "");
    EXPECT_EQ(std::vector<std::string_view>(list.begin(), list.end()),
              (std::vector<std::string_view>{"a.mp3", "", "b.ogg", std::string_view("c\0d", 3), ""}));
}

// Lists are equal when their entries are: the split between entries counts, not only the bytes.
TEST(entrylist_test, EqualityGoesByEntries) {
    EXPECT_EQ(EntryList(3, "ab"), (EntryList{"ab", "ab", "ab"}));
    EXPECT_FALSE((EntryList{"ab", "c"}) == (EntryList{"a", "bc"}));
    EXPECT_FALSE((EntryList{"a"}) == (EntryList{"a", ""}));
    EXPECT_EQ(EntryList(), EntryList(0, "x"));
}
