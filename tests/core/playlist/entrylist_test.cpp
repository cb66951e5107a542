#include "playlist/entrylist.h"
#include "tracks.h"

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

// Details are kept per entry however sparsely they are set: an entry without any reads as none, also past
// the last entry that has one, and setting a title again replaces it.
TEST(entrylist_test, DetailsBelongToTheirEntryWhereverTheyAreSet) {
    EntryList list;
    list.push_back("a");
    list.push_back("b");
    list.setTitleOfLast("first");
    list.setTitleOfLast("B");
    list.setDurationOfLast(215'000);
    list.push_back("c");
    list.push_back("d");
    list.setDurationOfLast(0);
    list.push_back("e");
    list.setTitleOfLast("E");
    list.push_back("f");
    list.setTitleOfLast("");

    const std::vector<test::Track> expected{{"a", "", std::nullopt},  {"b", "B", 215'000},
                                            {"c", "", std::nullopt},  {"d", "", 0},
                                            {"e", "E", std::nullopt}, {"f", "", std::nullopt}};
    EXPECT_EQ(test::tracksOf(list), expected);
    EXPECT_EQ(list.title(99), "");
    EXPECT_EQ(list.duration(99), std::nullopt);
}

// A title set again after a later entry was added would break the buffer's order, so only the last entry's
// title can be set; setting it to nothing removes it.
TEST(entrylist_test, TheLastTitleCanBeRemoved) {
    EntryList list{"a"};
    list.setTitleOfLast("A");
    list.push_back("b");
    list.setTitleOfLast("B");
    list.setTitleOfLast("");
    list.push_back("c");
    list.setTitleOfLast("C");
    EXPECT_EQ(test::tracksOf(list),
              (std::vector<test::Track>{
                  {"a", "A", std::nullopt}, {"b", "", std::nullopt}, {"c", "C", std::nullopt}}));
}

// A run builds the list it writes from the one it read: an entry under a new name keeps its details.
TEST(entrylist_test, AnEntryAddedWithTheDetailsOfAnotherKeepsThem) {
    const EntryList read = test::listOf({{"/m/a.mp3", "A", 1000}, {"/m/b.mp3", "", std::nullopt}});
    EntryList written;
    written.push_back("b.mp3", read, 1);
    written.push_back("a.mp3", read, 0);
    EXPECT_EQ(test::tracksOf(written),
              (std::vector<test::Track>{{"b.mp3", "", std::nullopt}, {"a.mp3", "A", 1000}}));
}

// Equality is the entries': what a run copies. Details don't take part.
TEST(entrylist_test, EqualityIgnoresDetails) {
    EXPECT_EQ(test::listOf({{"a", "A", 1}}), EntryList{"a"});
    EXPECT_FALSE(test::listOf({{"a", "A", 1}}) == EntryList{"b"});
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
