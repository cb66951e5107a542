#include "playlist/m3ureader.h"
#include "readercase.h"

#include <gtest/gtest.h>

using namespace carrytune;
using test::ReaderCase;

namespace {

// Each fixture in tests/data/playlists/m3u/ and the entries read from it.
std::vector<ReaderCase> m3uCases() {
    return {
        {"Extended.m3u", {"/m/a.mp3", "..\\Music\\b.mp3"}},
        {"Plain.m3u", {"a.mp3", "sub/b.ogg"}},
        {"BlankLinesSkippedAndLinesTrimmed.m3u", {"a.mp3", "b c.mp3"}},
        {"EveryLineEnd.m3u", {"a", "b", "c", "d", "e"}},
        {"CommentsAndIndentedDirectivesSkipped.m3u", {"a#b.mp3"}},
        {"StreamManifestSegmentsRead.m3u", {"seg0.ts", "http://cdn.example/seg1.ts"}},
        {"EntriesAsWritten.m3u", {"file:///m/A%20B.mp3", "C:\\Music\\c.mp3", "\xE9t\xE9.mp3"}},
        {"DuplicatesKept.m3u", {"a", "a"}},
        {"Utf8MarkSkipped.m3u", {"a.mp3"}},
        {"OnlyDirectives.m3u", {}},
        {"EmptyFile.m3u", {}},
        {"ExtendedWithABlankLineAndAUrl.m3u", {"../Music/a.mp3", "spaced.mp3", "file:///home/u/b%20c.ogg"}},
        // A UTF-8 mark after the start is no mark: it stays in its entry.
        {"MixedLineEndsAndAMarkInside.m3u",
         {"a.mp3", "b.mp3",
          "\xEF\xBB\xBF"
          "c.mp3"}},
        {"Utf16BigEndianWithASurrogatePair.m3u8", {"a.mp3", "\xF0\x9F\x98\x80"}},
        // Found by fuzzing: garbled UTF-16 whose decoding fills the decoder's buffer to its last byte before
        // the odd byte at the end, which becomes U+FFFD at the end of the last entry.
        {"Utf16OddByteAfterAFullBuffer.m3u", {}, "entries/Utf16OddByteAfterAFullBuffer.txt"},
    };
}

} // namespace

class M3uReading : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(M3uReading, TakesEveryLineThatIsNoDirective) {
    const auto& c = GetParam();
    EXPECT_EQ(test::parseFixture("m3u", c.fixture, parseM3uText), test::expectedEntries(c));
}

INSTANTIATE_TEST_SUITE_P(m3ureader_test, M3uReading, ::testing::ValuesIn(m3uCases()), test::FixtureName());

TEST(m3ureader_test, EveryFixtureHasACase) {
    test::expectEveryFixtureHasACase("m3u", m3uCases());
}
