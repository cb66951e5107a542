/*
 * Runs parsePlsText over a table of fixture files and compares the entries it finds with those
 * each row lists. One table drives both the parameterized test and the check that folder and rows
 * agree. Two further tests work without it: one parses text built in memory, the other has
 * ReadPlsFile open a path and fill the caller's list.
 */
#include "playlist/plsreader.h"
#include "readercase.h"

#include <gtest/gtest.h>

using namespace carrytune;
using test::ReaderCase;

namespace {

// Each fixture in tests/data/playlists/pls/ and the entries read from it.
std::vector<ReaderCase> plsCases() {
    // PastTen.pls tells number order from text order, which would put 10 and 11 before 2.
    return {
        {"Typical.pls", {"/m/a.mp3", "rel/b.ogg"}},
        {"NumberOrderNotFileOrder.pls", {"first", "second"}},
        {"File1MissingStillGivesTheRest.pls", {"b"}},
        {"GapsDoNotEndTheList.pls", {"a", "b", "c", "e", "i"}},
        {"EmptyValueIsAnEntry.pls", {"a", "", "c"}},
        {"NumbersCompareAsNumbers.pls", {"z", "i", "j", "big"}},
        {"LeadingZerosNameTheSameNumberFirstCounts.pls", {"x", "b"}},
        {"KeysOfAnyCase.pls", {"a", "b"}},
        {"OtherKeysIgnored.pls", {"a"}},
        {"NumberOfEntriesNotTrusted.pls", {"a", "b"}},
        {"OnlyTheFirstPlaylistSection.pls", {"a"}},
        {"PastTen.pls", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}},
        {"OtherSectionsIgnored.pls", {"a"}},
        {"NoPlaylistSection.pls", {}},
        {"DuplicatesKept.pls", {"a", "a"}},
        {"WindowsPathsUnchanged.pls", {"C:\\Music\\A&amp;B.mp3"}},
        {"Utf8MarkSkipped.pls", {"a"}},
        {"EmptyFile.pls", {}},
        {"OneEntryWithTitleAndLength.pls", {"music/a.mp3"}},
        {"OutOfOrderWithARepeatedNumber.pls", {"a.mp3", "b.mp3", "c.mp3"}}, // File01 before File1
        {"LoneCarriageReturnsEndLines.pls", {"old mac", "", "c"}},
        {"MarkBlanksQuotesAndAComment.pls", {"C:\\Music\\b.mp3", "quoted"}},
        {"Utf16LittleEndian.pls", {"\xC3\xA9.mp3"}},
    };
}

} // namespace

class PlsReading : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(PlsReading, ReadsFileKeysInNumberOrder) {
    const auto& c = GetParam();
    // Whole lists are compared, so order, repeats and empty entries all count.
    EXPECT_EQ(test::parseFixture("pls", c.fixture, parsePlsText), test::expectedEntries(c));
}

// FixtureName cuts at the first dot, giving "Typical" for Typical.pls; gtest needs these names
// unique.
INSTANTIATE_TEST_SUITE_P(plsreader_test, PlsReading, ::testing::ValuesIn(plsCases()), test::FixtureName());

TEST(plsreader_test, EveryFixtureHasACase) {
    // Rows may stand in any order, but a fixture with two rows fails, as the folder lists it once.
    test::expectEveryFixtureHasACase("pls", plsCases());
}

// A value longer than any fixture here comes through whole.
TEST(plsreader_test, LongValueNotCut) {
    const std::string value = "/" + std::string(3000, 'n');
    EXPECT_EQ(parsePlsText("[playlist]\nFile1=" + value + "\n"), EntryList{value});
}

// ReadPlsFile replaces the list it is given, also with no entries.
TEST(plsreader_test, ReadPlsFileReplacesTheListHeldBefore) {
    // With no entries to store, EmptyFile.pls shows whether "stale entry" is really removed.
    for (const auto& c :
         {ReaderCase{"Typical.pls", {"/m/a.mp3", "rel/b.ogg"}}, ReaderCase{"EmptyFile.pls", {}}}) {
        EntryList list{"stale entry"};
        ASSERT_TRUE(ReadPlsFile(test::playlistData(std::string("pls/") + c.fixture), list)) << c.fixture;
        EXPECT_EQ(list, test::expectedEntries(c)) << c.fixture;
    }
}
