/*
 * Runs parseXspfText over a table of fixture files, each decoded as a playlist file's bytes are,
 * and compares the entries found with those the row lists. The rows cover both ways a text is
 * read, as XML or by scanning, and the same table is checked against the fixture folder.
 */
#include "playlist/xspfreader.h"
#include "readercase.h"

#include <gtest/gtest.h>

using namespace carrytune;
using test::ReaderCase;

namespace {

// Each fixture in tests/data/playlists/xspf/ and the entries read from it.
std::vector<ReaderCase> xspfCases() {
    // Entries are the location text, not yet a path: "A%20B.mp3" keeps its %20, while XML
    // references are decoded. An empty location gives an empty entry, but a track without one
    // gives none.
    return {
        // Well-formed: read as XML.
        {"Typical.xspf", {"file:///home/u/Music/A%20B.mp3", "music/b.ogg"}},
        {"TextTrimmedAndReferencesDecoded.xspf", {"R & B \xC3\xA9.mp3"}},
        {"CdataAndPiecesJoined.xspf", {"a&bc"}},
        {"OnlyTheFirstLocationOfATrack.xspf", {"a"}},
        {"TrackWithoutLocationGivesNothing.xspf", {"b"}},
        {"EmptyLocationIsAnEntry.xspf", {"", ""}},
        {"TextBeforeAChildElementOnly.xspf", {"a"}},
        {"LocationsOutsideTracksIgnored.xspf", {"a"}},
        {"PrefixedNamespace.xspf", {"a"}},
        {"NoNamespace.xspf", {"a"}},
        {"DuplicatesKept.xspf", {"a", "a"}},
        // Not well-formed: the whole text is scanned.
        {"CutShortGivesEveryCompleteTrack.xspf", {"a", "b"}},
        {"UnescapedAmpersandScanned.xspf", {"R & B.mp3", "x&y"}},
        {"LegacyCodePageBytesKept.xspf", {"\xE9t\xE9.mp3"}},
        {"ScanSkipsTrackListAndTracksWithoutLocation.xspf", {"a"}},
        {"EmptyFile.xspf", {}},
        {"UrlAndRelativeLocation.xspf", {"file:///music/a%20b.mp3", "relative/c.ogg"}},
        {"FirstLocationEmptyTrackAndCdata.xspf", {"a & b.mp3", "x<y.mp3"}},
    };
}

} // namespace

class XspfReading : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(XspfReading, TakesTheFirstLocationOfEveryTrack) {
    const auto& c = GetParam();
    EXPECT_EQ(test::parseFixture("xspf", c.fixture, parseXspfText), test::expectedEntries(c));
}

// The part before the first dot names each case, so it must differ between rows.
INSTANTIATE_TEST_SUITE_P(xspfreader_test, XspfReading, ::testing::ValuesIn(xspfCases()), test::FixtureName());

TEST(xspfreader_test, EveryFixtureHasACase) {
    test::expectEveryFixtureHasACase("xspf", xspfCases());
}
