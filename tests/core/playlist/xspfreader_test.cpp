#include "playlist/playlistfile.h"
#include "playlist/xspfreader.h"
#include "tempdir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace carrytune;

struct XspfCase {
    const char* name;
    std::string text;
    EntryList entries;
};

class XspfReading : public ::testing::TestWithParam<XspfCase> {};

TEST_P(XspfReading, TakesTheFirstLocationOfEveryTrack) {
    const auto& c = GetParam();
    test::TempDir dir;
    test::writeFile(dir / "list.xspf", c.text);
    const auto read = readPlaylistFile(dir / "list.xspf", parseXspfText);
    ASSERT_TRUE(read) << read.error().text;
    EXPECT_EQ(*read, c.entries);
}

namespace {

// A well-formed playlist in the XSPF namespace around the given tracks.
std::string xspf(const std::string& tracks) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">\n  <title>Mix</title>\n  <trackList>\n" +
           tracks + "  </trackList>\n</playlist>\n";
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    xspfreader_test, XspfReading,
    ::testing::Values(
        // Well-formed: read as XML.
        XspfCase{
            "Typical",
            xspf("    <track><location>file:///home/u/Music/A%20B.mp3</location><title>A</title></track>\n"
                 "    <track>\n      <title>B</title>\n      <location>music/b.ogg</location>\n    "
                 "</track>\n"),
            {"file:///home/u/Music/A%20B.mp3", "music/b.ogg"}},
        XspfCase{"TextTrimmedAndReferencesDecoded",
                 xspf("<track><location>\n\t  R &amp; B &#233;.mp3 \n</location></track>"),
                 {"R & B \xC3\xA9.mp3"}},
        XspfCase{
            "CdataAndPiecesJoined", xspf("<track><location>a<![CDATA[&b]]>c</location></track>"), {"a&bc"}},
        XspfCase{"OnlyTheFirstLocationOfATrack",
                 xspf("<track><location>a</location><location>mirror</location></track>"),
                 {"a"}},
        XspfCase{"TrackWithoutLocationGivesNothing",
                 xspf("<track><title>stream</title></track><track><location>b</location></track>"),
                 {"b"}},
        XspfCase{"EmptyLocationIsAnEntry",
                 xspf("<track><location/></track><track><location> </location></track>"),
                 {"", ""}},
        XspfCase{
            "TextBeforeAChildElementOnly", xspf("<track><location>a<x>b</x>c</location></track>"), {"a"}},
        XspfCase{"LocationsOutsideTracksIgnored",
                 "<playlist><location>x</location><trackList><location>y</location>"
                 "<track><extension><location>z</location></extension><location>a</location></track>"
                 "</trackList><track><location>w</location></track></playlist>",
                 {"a"}},
        XspfCase{
            "PrefixedNamespace",
            "<x:playlist xmlns:x=\"http://xspf.org/ns/0/\"><x:trackList><x:track><x:location>a</x:location>"
            "</x:track></x:trackList></x:playlist>",
            {"a"}},
        XspfCase{"NoNamespace",
                 "<playlist><trackList><track><location>a</location></track></trackList></playlist>",
                 {"a"}},
        XspfCase{"DuplicatesKept",
                 xspf("<track><location>a</location></track><track><location>a</location></track>"),
                 {"a", "a"}},
        // Not well-formed: the whole text is scanned.
        XspfCase{"CutShortGivesEveryCompleteTrack",
                 "<playlist><trackList><track><location> a </location></track>\n<track><location>b</location>"
                 "</track><track><location>c",
                 {"a", "b"}},
        XspfCase{"UnescapedAmpersandScanned",
                 "<playlist><trackList><track><location>R & B.mp3</location></track>"
                 "<track><location>x&amp;y</location></track></trackList></playlist>",
                 {"R & B.mp3", "x&y"}},
        XspfCase{"LegacyCodePageBytesKept",
                 xspf("<track><location>\xE9t\xE9.mp3</location></track>"),
                 {"\xE9t\xE9.mp3"}},
        XspfCase{"ScanSkipsTrackListAndTracksWithoutLocation",
                 "<trackList><track><title>s</title></track><track id=\"2\"><location>a</location></track>&",
                 {"a"}},
        XspfCase{"EmptyFile", "", {}}),
    test::CaseName());
