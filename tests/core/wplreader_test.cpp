/*
 * Writes small playlists to a temporary folder and reads them back with ReadWplFile. The reader is
 * held to a plain line scan, not to XML parsing: a line yields at most one entry, and only if it
 * holds the exact text <media src=" in that case and spacing. Two more tests fix what happens to
 * the caller's list when the read fails.
 */
#include "tempdir.h"
#include "wplreader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace carrytune;

struct WplCase {
    const char* name;
    std::string text;
    EntryList entries;
};

class WplReading : public ::testing::TestWithParam<WplCase> {};

TEST_P(WplReading, TakesTheSrcValueOfEachMediaLine) {
    const auto& c = GetParam();
    test::TempDir dir;
    test::writeFile(dir / "list.wpl", c.text);
    // The list starts with an entry so that a reader which appends, or leaves the list alone for
    // an empty file, fails the comparison.
    EntryList list{"stale entry"};
    ASSERT_TRUE(ReadWplFile(dir / "list.wpl", list));
    EXPECT_EQ(list, c.entries);
}

// A src without its closing quote still yields an entry, an empty one, whereas a line where tid
// comes before src yields none. The length 36 in NulEndsTheText takes in the second media line,
// behind the NUL, which the reader must not reach.
INSTANTIATE_TEST_SUITE_P(
    wplreader_test, WplReading,
    ::testing::Values(
        WplCase{"Typical",
                "<?wpl version=\"1.0\"?>\r\n<smil>\r\n  <body>\r\n    <seq>\r\n"
                "      <media src=\"..\\Music\\a.mp3\" tid=\"{1}\"/>\r\n"
                "      <media src=\"/m/b.mp3\" tid=\"{2}\"/>\r\n    </seq>\r\n  </body>\r\n</smil>\r\n",
                {"..\\Music\\a.mp3", "/m/b.mp3"}},
        WplCase{"NoTidStillGivesThePath", "<media src=\"/m/a.mp3\"/>\n", {"/m/a.mp3"}},
        WplCase{"NoClosingQuoteGivesEmpty", "<media src=\"/m/a.mp3\n", {""}},
        WplCase{"EmptySrc", "<media src=\"\" tid=\"x\"/>\n", {""}},
        WplCase{"OnlyTheFirstOnALine", "<media src=\"a\" tid=\"1\"/><media src=\"b\" tid=\"2\"/>\n", {"a"}},
        WplCase{"TidBeforeSrc", "<media tid=\"1\" src=\"a\"/>\n", {}},
        WplCase{"CaseMatters", "<Media src=\"a\"/>\n<media SRC=\"b\"/>\n", {}},
        WplCase{"OtherSpacingNotRecognised", "<media  src=\"a\"/>\n<media src='b'/>\n", {}},
        WplCase{"ReferencesDecoded",
                "<media src=\"Rock &amp; Roll &#233;.mp3\"/>\n",
                {"Rock & Roll \xC3\xA9.mp3"}},
        WplCase{"LoneCrSeparatesLines", "<media src=\"a\"/>\r<media src=\"b\"/>", {"a", "b"}},
        WplCase{"NulEndsTheText", std::string("<media src=\"a\"/>\n\0<media src=\"b\"/>\n", 36), {"a"}},
        WplCase{"Utf16HasNoEntries", std::string("\xFF\xFE<\0m\0e\0d\0i\0a\0", 14), {}},
        WplCase{"CommentsAreNotRecognised", "<!-- <media src=\"c\"/> -->\n", {"c"}},
        WplCase{"DuplicatesKept", "<media src=\"a\"/>\n<media src=\"a\"/>\n", {"a", "a"}},
        WplCase{"BytesUnconverted", "<media src=\"\xE9t\xE9.mp3\"/>\n", {"\xE9t\xE9.mp3"}},
        WplCase{"EmptyFile", "", {}}),
    test::CaseName());

// A missing file and an unreadable kind of file both return false but treat the list differently:
// here it keeps its old entries, while the FIFO below empties it.
TEST(wplreader_test, NoSuchPlaylistLeavesTheListAsItWas) {
    test::TempDir dir;
    EntryList list{"kept"};
    EXPECT_FALSE(ReadWplFile(dir / "missing.wpl", list));
    EXPECT_EQ(list, EntryList{"kept"});
}

TEST(wplreader_test, AFifoIsNotReadAndEmptiesTheList) {
    test::TempDir dir;
    // Nothing ever writes to this FIFO, so a plain blocking open for reading would hang the test.
    ASSERT_EQ(::mkfifo((dir / "list.wpl").c_str(), 0600), 0);
    EntryList list{"old"};
    EXPECT_FALSE(ReadWplFile(dir / "list.wpl", list));
    EXPECT_TRUE(list.empty());
}
