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

// An entry longer than any path keeps only its beginning, however it was built, so that a playlist of one
// huge line costs no more than its text; the entries after it are whole.
TEST(entrylist_test, AnEntryLongerThanAnyPathKeepsItsBeginning) {
    const std::size_t longest = EntryList::longestEntry;
    const std::string huge(3 * longest, 'x');
    EntryList list;
    list.push_back(std::string(longest, 'a')); // as long as may be: whole
    list.push_back(huge);
    list.push_back("b.mp3");
    list.push_back("  ");
    for (int i = 0; i < 4; ++i) {
        list.appendToLast(std::string(longest / 2, 'y'));
    }
    list.keepOfLast(2, longest / 2); // the trim of an XSPF location: still cut
    for (int i = 0; i < 200; ++i) {  // past a few groups of entries
        list.push_back(std::to_string(i));
    }

    ASSERT_EQ(list.size(), 204u);
    EXPECT_EQ(list[0], std::string(longest, 'a'));
    EXPECT_FALSE(list.cut(0));
    EXPECT_EQ(list[1], huge.substr(0, longest));
    EXPECT_TRUE(list.cut(1));
    EXPECT_EQ(list[2], "b.mp3");
    EXPECT_FALSE(list.cut(2));
    EXPECT_EQ(list[3], std::string(longest / 2, 'y'));
    EXPECT_TRUE(list.cut(3));
    EXPECT_EQ(list[203], "199");
    EXPECT_EQ(list[70], "66");
}
