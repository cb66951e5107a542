#include "playlist/playlistfile.h"
#include "playlist/wplreader.h"
#include "tempdir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace carrytune;

struct WplCase {
    const char* name;
    std::string text;
    EntryList entries;
};

class WplReading : public ::testing::TestWithParam<WplCase> {};

TEST_P(WplReading, TakesTheSrcOfEveryMediaElement) {
    const auto& c = GetParam();
    test::TempDir dir;
    test::writeFile(dir / "list.wpl", c.text);
    const auto read = readPlaylistFile(dir / "list.wpl", parseWplText);
    ASSERT_TRUE(read) << read.error().text;
    EXPECT_EQ(*read, c.entries);
}

namespace {

// A well-formed playlist around the given media elements.
std::string wpl(const std::string& media) {
    return "<?wpl version=\"1.0\"?>\r\n<smil>\r\n  <head>\r\n    <title>T &amp; U</title>\r\n  </head>\r\n"
           "  <body>\r\n    <seq>\r\n" +
           media + "    </seq>\r\n  </body>\r\n</smil>\r\n";
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    wplreader_test, WplReading,
    ::testing::Values(
        // Well-formed: read as XML.
        WplCase{"Typical",
                wpl("      <media src=\"..\\Music\\a.mp3\" tid=\"{1}\"/>\r\n"
                    "      <media src=\"/m/b.mp3\" tid=\"{2}\" cid=\"{3}\"/>\r\n"),
                {"..\\Music\\a.mp3", "/m/b.mp3"}},
        WplCase{
            "SeveralOnALine", wpl("<media src=\"a\"/><media src=\"b\"/><media src=\"c\"/>"), {"a", "b", "c"}},
        WplCase{"AnyAttributeOrderAndQuotes",
                wpl("<media tid='1' src='a'/><media cid=\"2\" src = \"b\" />"),
                {"a", "b"}},
        WplCase{"ElementSplitOverLines",
                wpl("<media\r\n  tid=\"{1}\"\r\n  src=\"a b.mp3\"\r\n/>\r\n"),
                {"a b.mp3"}},
        WplCase{"ReferencesDecoded",
                wpl("<media src=\"Rock &amp; Roll &#233; &#x263A; &quot;x&quot;.mp3\"/>"),
                {"Rock & Roll \xC3\xA9 \xE2\x98\xBA \"x\".mp3"}},
        WplCase{"EmptySrcIsAnEntry", wpl("<media src=\"\"/><media src=\"a\"/>"), {"", "a"}},
        WplCase{"MediaWithoutSrcGivesNothing", wpl("<media tid=\"1\"/><media src=\"a\"/>"), {"a"}},
        WplCase{"CaseMatters", wpl("<Media src=\"a\"/><media SRC=\"b\"/><media src=\"c\"/>"), {"c"}},
        WplCase{"CommentedMediaSkipped", wpl("<!-- <media src=\"old\"/> --><media src=\"a\"/>"), {"a"}},
        WplCase{"SmartPlaylistHasNoEntries",
                wpl("<smartPlaylist version=\"1.0.0.0\"><querySet><sourceFilter id=\"{1}\" type=\"music\">"
                    "<fragment name=\"Genre\"><argument name=\"condition\">Is</argument></fragment>"
                    "</sourceFilter></querySet></smartPlaylist>"),
                {}},
        WplCase{"DuplicatesKept", wpl("<media src=\"a\"/><media src=\"a\"/>"), {"a", "a"}},
        // Not well-formed: the whole text is scanned.
        WplCase{
            "CutShortGivesEveryCompleteSrc",
            "<?wpl version=\"1.0\"?><smil><body><seq><media src=\"a\"/>\n<media tid=\"2\" src=\"b\"/>\n<med",
            {"a", "b"}},
        WplCase{"UnescapedAmpersandScanned",
                "<smil><media src=\"R & B.mp3\"/>\n<media src='x&amp;y'/></smil>",
                {"R & B.mp3", "x&y"}},
        WplCase{"LegacyCodePageBytesKept",
                wpl("<media src=\"\xE9t\xE9.mp3\"/><media src=\"b\"/>"),
                {"\xE9t\xE9.mp3", "b"}},
        WplCase{"ScanTakesEveryMatchNotOnlyTheFirstOfALine",
                "<media src=\"a\"/><media src=\"b\"/>\n<media tid=\"1\" src=\"c\"/>",
                {"a", "b", "c"}},
        WplCase{"ScanNeedsABlankBeforeSrc",
                "<media data-src=\"x\"/><media\tsrc=\"a\"/><mediax src=\"y\"/>",
                {"a"}},
        WplCase{"ScanLooksOnlyBeforeTheTagsEnd", "<media tid=\"1\"> src=\"x\" <media src=\"a\">", {"a"}},
        WplCase{"ScanValueMayHoldLineBreaksAndGreaterThan", "<media src=\"a>\nb\"/><", {"a>\nb"}},
        WplCase{"ScanWithoutClosingQuoteGivesNothing", "<media src=\"a\"/><media src=\"b\n", {"a"}},
        WplCase{"ScanGoesPastNul", std::string("<media src=\"a\"/>\n\0<media src=\"b\"/>\n", 36), {"a", "b"}},
        WplCase{"OnlyACommentIsScanned", "<!-- <media src=\"c\"/> -->\n", {"c"}},
        WplCase{"EmptyFile", "", {}}),
    test::CaseName());

// A tag far longer than the pieces the parser is fed, and a run of ampersands, come through whole.
TEST(wplreader_test, HugeValuesComeThroughWhole) {
    const std::string longName(5 << 20, 'n');
    EXPECT_EQ(
        parseWplText(wpl("<media tid=\"" + std::string(3 << 20, '>') + "\" src=\"" + longName + "\"/>")),
        EntryList{longName});
    const std::string ampersands(1 << 20, '&');
    EXPECT_EQ(parseWplText("<media src=\"" + ampersands + "\"/>"), EntryList{ampersands});
}
