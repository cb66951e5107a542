#include "playlist/wplreader.h"
#include "readercase.h"

#include <gtest/gtest.h>

using namespace carrytune;
using test::ReaderCase;

namespace {

// Each fixture in tests/data/playlists/wpl/ and the entries read from it.
std::vector<ReaderCase> wplCases() {
    return {
        // Well-formed: read as XML.
        {"Typical.wpl", {"..\\Music\\a.mp3", "/m/b.mp3"}},
        {"SeveralOnALine.wpl", {"a", "b", "c"}},
        {"AnyAttributeOrderAndQuotes.wpl", {"a", "b"}},
        {"ElementSplitOverLines.wpl", {"a b.mp3"}},
        {"ReferencesDecoded.wpl", {"Rock & Roll \xC3\xA9 \xE2\x98\xBA \"x\".mp3"}},
        {"EmptySrcIsAnEntry.wpl", {"", "a"}},
        {"MediaWithoutSrcGivesNothing.wpl", {"a"}},
        {"CaseMatters.wpl", {"c"}},
        {"CommentedMediaSkipped.wpl", {"a"}},
        {"SmartPlaylistHasNoEntries.wpl", {}},
        {"DuplicatesKept.wpl", {"a", "a"}},
        // Not well-formed: the whole text is scanned.
        {"CutShortGivesEveryCompleteSrc.wpl", {"a", "b"}},
        {"UnescapedAmpersandScanned.wpl", {"R & B.mp3", "x&y"}},
        {"LegacyCodePageBytesKept.wpl", {"\xE9t\xE9.mp3", "b"}},
        {"ScanTakesEveryMatchNotOnlyTheFirstOfALine.wpl", {"a", "b", "c"}},
        {"ScanNeedsABlankBeforeSrc.wpl", {"a"}},
        {"ScanLooksOnlyBeforeTheTagsEnd.wpl", {"a"}},
        {"ScanValueMayHoldLineBreaksAndGreaterThan.wpl", {"a>\nb"}},
        {"ScanWithoutClosingQuoteGivesNothing.wpl", {"a"}},
        {"ScanGoesPastNul.wpl", {"a", "b"}},
        {"OnlyACommentIsScanned.wpl", {"c"}},
        {"EmptyFile.wpl", {}},
        {"WindowsPathsAndAReference.wpl", {"..\\Music\\a & b.mp3", "C:\\x.wma"}},
        // The last value is never closed, so the text is scanned; that value gives nothing.
        {"BrokenWithAnUnterminatedValue.wpl", {"a.mp3", "b\xC3\xA9.mp3"}},
    };
}

// A well-formed playlist around the given media elements.
std::string wpl(const std::string& media) {
    return "<?wpl version=\"1.0\"?>\r\n<smil>\r\n  <head>\r\n    <title>T &amp; U</title>\r\n  </head>\r\n"
           "  <body>\r\n    <seq>\r\n" +
           media + "    </seq>\r\n  </body>\r\n</smil>\r\n";
}

} // namespace

class WplReading : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(WplReading, TakesTheSrcOfEveryMediaElement) {
    const auto& c = GetParam();
    EXPECT_EQ(test::parseFixture("wpl", c.fixture, parseWplText), test::expectedEntries(c));
}

INSTANTIATE_TEST_SUITE_P(wplreader_test, WplReading, ::testing::ValuesIn(wplCases()), test::FixtureName());

TEST(wplreader_test, EveryFixtureHasACase) {
    test::expectEveryFixtureHasACase("wpl", wplCases());
}

// A tag far longer than the pieces the parser is fed, and a run of ampersands, come through whole.
TEST(wplreader_test, HugeValuesComeThroughWhole) {
    const std::string longName(5 << 20, 'n');
    EXPECT_EQ(
        parseWplText(wpl("<media tid=\"" + std::string(3 << 20, '>') + "\" src=\"" + longName + "\"/>")),
        EntryList{longName});
    const std::string ampersands(1 << 20, '&');
    EXPECT_EQ(parseWplText("<media src=\"" + ampersands + "\"/>"), EntryList{ampersands});
}
