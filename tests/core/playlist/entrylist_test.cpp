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
