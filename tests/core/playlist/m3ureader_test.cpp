#include "playlist/m3ureader.h"
#include "playlist/playlistfile.h"
#include "tempdir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace carrytune;

struct M3uCase {
    const char* name;
    std::string text;
    EntryList entries;
};

class M3uReading : public ::testing::TestWithParam<M3uCase> {};

TEST_P(M3uReading, TakesEveryLineThatIsNoDirective) {
    const auto& c = GetParam();
    test::TempDir dir;
    test::writeFile(dir / "list.m3u", c.text);
    const auto read = readPlaylistFile(dir / "list.m3u", parseM3uText);
    ASSERT_TRUE(read) << read.error().text;
    EXPECT_EQ(*read, c.entries);
}

INSTANTIATE_TEST_SUITE_P(
    m3ureader_test, M3uReading,
    ::testing::Values(
        M3uCase{"Extended",
                "#EXTM3U\r\n#EXTINF:215,Artist - A\r\n/m/a.mp3\r\n#EXTINF:-1,B\r\n..\\Music\\b.mp3\r\n",
                {"/m/a.mp3", "..\\Music\\b.mp3"}},
        M3uCase{"Plain", "a.mp3\nsub/b.ogg", {"a.mp3", "sub/b.ogg"}},
        M3uCase{
            "BlankLinesSkippedAndLinesTrimmed", "\n  a.mp3\t\n \t \n\v\fb c.mp3  \n\n", {"a.mp3", "b c.mp3"}},
        M3uCase{"EveryLineEnd", "a\r\nb\rc\nd\r\re", {"a", "b", "c", "d", "e"}},
        M3uCase{
            "CommentsAndIndentedDirectivesSkipped", "# a comment\n  #EXTINF:1,x\n#\na#b.mp3\n", {"a#b.mp3"}},
        M3uCase{"StreamManifestSegmentsRead",
                "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n#EXTINF:9.97,\nseg0.ts\n"
                "#EXTINF:9.97,\nhttp://cdn.example/seg1.ts\n#EXT-X-ENDLIST\n",
                {"seg0.ts", "http://cdn.example/seg1.ts"}},
        M3uCase{"EntriesAsWritten",
                "file:///m/A%20B.mp3\nC:\\Music\\c.mp3\n\xE9t\xE9.mp3\n",
                {"file:///m/A%20B.mp3", "C:\\Music\\c.mp3", "\xE9t\xE9.mp3"}},
        M3uCase{"DuplicatesKept", "a\na\n", {"a", "a"}},
        M3uCase{"Utf8MarkSkipped", "\xEF\xBB\xBF#EXTM3U\na.mp3\n", {"a.mp3"}},
        M3uCase{"OnlyDirectives", "#EXTM3U\n#EXTINF:1,x\n", {}}, M3uCase{"EmptyFile", "", {}}),
    test::CaseName());
