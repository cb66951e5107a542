// The titles and durations the readers carry beside the entries, one table over every kind.

#include "playlist/playlistfile.h"
#include "playlist/playlistkind.h"
#include "tempdir.h"
#include "tracks.h"

#include <gtest/gtest.h>

using namespace carrytune;
using test::Track;

namespace {

// Runs playlist texts of four formats through the detail-carrying parsers and compares entries,
// titles and durations with what each table row expects. A row's text goes into a file in a
// temporary folder, and the row's file name decides which kind's parsers read it. The same file is
// then read a second time with the kind's plain parser, and both lists must agree. Two helpers
// wrap a fragment of tracks or media elements in a complete document; rows about broken markup
// spell out their whole text instead.
struct DetailsCase {
    const char* name;
    const char* file; // its extension picks the kind
    // The file's whole content, so a row chooses its own line ends: the first M3U row uses CRLF,
    // most others a bare LF.
    std::string text;
    // Expected in the order of the list read, each as entry, title and duration in milliseconds.
    // An M3U or PLS length of 215 seconds is therefore 215'000 here, while a WPL duration of
    // 185364 stays 185'364. An empty title stands for no title.
    std::vector<Track> tracks;
};

// An unknown duration, which is not the same as 0. Rows expect it for a length of -1, for text
// that is no number ("abc", "x"), for an XSPF duration of 1.5, and where no length is given.
constexpr std::nullopt_t none = std::nullopt;

// The playlist has a title of its own, "Mix", so a parser that took it for a track's title would
// fail the rows expecting an empty one. The tracks go in unescaped: a row must write &amp; itself,
// or the document would no longer be well-formed.
std::string xspf(const std::string& tracks) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<playlist version=\"1\" "
           "xmlns=\"http://xspf.org/ns/0/\">\n"
           "  <title>Mix</title>\n  <trackList>\n" +
           tracks + "  </trackList>\n</playlist>\n";
}

// As with the XSPF helper, the "Mix" in the head must not reach an entry: b.mp3 in the first WPL
// row expects no title. The media elements go in as they stand, references included.
std::string wpl(const std::string& media) {
    return "<?wpl version=\"1.0\"?>\r\n<smil><head><title>Mix</title></head><body><seq>\r\n" + media +
           "</seq></body></smil>\r\n";
}

} // namespace

// Holds nothing but the row under test. Each row runs as a test of its own, so one that fails or
// ends early leaves the others to run.
class DetailsReading : public ::testing::TestWithParam<DetailsCase> {};

// Read through the table of kinds from a real file, as a run reads; the entries are those the reader gives
// without details.
TEST_P(DetailsReading, CarriesTitlesAndDurationsBesideTheEntries) {
    const auto& c = GetParam();
    // Created anew for each row, since many rows use the same file name, such as a.m3u.
    test::TempDir dir;
    test::writeFile(dir / c.file, c.text);
    const PlaylistKind* kind = playlistKindOf(c.file);
    // Ends the test here for an extension no kind claims, because the next step follows the
    // pointer.
    ASSERT_NE(kind, nullptr);
    // The result holds either a list or an error, so it must be checked before it is dereferenced;
    // the error's text then explains the failure.
    const auto read = readPlaylistFile(dir / c.file, kind->parseWithDetails);
    ASSERT_TRUE(read) << read.error().text;
    // Compares whole lists, so a missing, extra or misplaced entry fails as surely as a wrong
    // title or duration.
    EXPECT_EQ(test::tracksOf(*read), c.tracks);
    const auto plain = readPlaylistFile(dir / c.file, kind->parse);
    ASSERT_TRUE(plain) << plain.error().text;
    // Collecting details must not change which entries are found or their order. A change to one
    // of a kind's two parsers but not the other shows up here.
    EXPECT_EQ(*plain, *read);
}

// Rows are grouped by kind, and most pin down which detail belongs to which entry. In PLS the
// number decides, not the position: Title01 goes with File1, and with File1 and File9 present,
// Title5 and Length7 are dropped. In M3U an entry uses up the #EXTINF before it, so plain.mp3 gets
// nothing from the Radio line. Decimals survive: 9.97 seconds gives 9970. Texts ending in a stray
// "<" are not well-formed; there WPL yields bare entries, while XSPF still yields titles and
// durations. googletest needs the names generated for the rows to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    readerdetails_test, DetailsReading,
    ::testing::Values(
        // M3U: the last #EXTINF since the entry before.
        DetailsCase{
            "M3uExtinfBeforeEachEntry",
            "a.m3u8",
            "#EXTM3U\r\n#EXTINF:215,Artist - A\r\na.mp3\r\n#EXTINF:-1,Radio\r\nhttp://x/s\r\nplain.mp3\r\n",
            {{"a.mp3", "Artist - A", 215'000}, {"http://x/s", "Radio", none}, {"plain.mp3", "", none}}},
        DetailsCase{"M3uOtherLinesBetweenExtinfAndEntry",
                    "a.m3u",
                    "#EXTINF:100,A\n#EXTVLCOPT:network-caching=1000\n\n# a comment\na.mp3\n",
                    {{"a.mp3", "A", 100'000}}},
        DetailsCase{
            "M3uOnlyTheLastExtinfCounts", "a.m3u", "#EXTINF:1,Old\n#EXTINF:2,New\na\n", {{"a", "New", 2000}}},
        DetailsCase{"M3uExtinfAfterTheLastEntryGivesNothing", "a.m3u", "a\n#EXTINF:5,X\n", {{"a", "", none}}},
        DetailsCase{"M3uAttributesMayHoldCommasInQuotes",
                    "a.m3u",
                    "#EXTINF:-1 tvg-name=\"a,b\" group-title=\"c\",Channel One\nhttp://x\n",
                    {{"http://x", "Channel One", none}}},
        DetailsCase{"M3uTitleMayHoldCommas",
                    "a.m3u",
                    "#EXTINF:30,Crosby, Stills & Nash - A\na\n",
                    {{"a", "Crosby, Stills & Nash - A", 30'000}}},
        DetailsCase{"M3uNoCommaOrBlankTitleIsNoTitle",
                    "a.m3u",
                    "#EXTINF:30\na\n#EXTINF:40,  \nb\n",
                    {{"a", "", 30'000}, {"b", "", 40'000}}},
        DetailsCase{"M3uDecimalsAnyCaseAndBlanks",
                    "a.m3u",
                    "  #extinf:9.97,  seg \t\n  seg0.ts \n",
                    {{"seg0.ts", "seg", 9970}}},
        DetailsCase{"M3uDurationNotANumber", "a.m3u", "#EXTINF:abc,T\na\n", {{"a", "T", none}}},
        // PLS: TitleN and LengthN of the entry's N.
        DetailsCase{
            "PlsTitleAndLengthOfTheSameNumber",
            "a.pls",
            "[playlist]\r\nFile1=a\r\nTitle1=A\r\nLength1=215\r\nFile2=b\r\nLength2=-1\r\nTitle2=B\r\n"
            "File3=c\r\nNumberOfEntries=3\r\nVersion=2\r\n",
            {{"a", "A", 215'000}, {"b", "B", none}, {"c", "", none}}},
        DetailsCase{"PlsKeysInAnyOrderCaseAndZeros",
                    "a.pls",
                    "[playlist]\ntitle2=B\nFILE2=b\nfile1=a\nlength1=3\nTitle01=A\n",
                    {{"a", "A", 3000}, {"b", "B", none}}},
        DetailsCase{"PlsFirstKeyOfANumberCounts",
                    "a.pls",
                    "[playlist]\nFile1=a\nTitle1=First\nTitle1=Second\nLength1=5\nLength1=6\n",
                    {{"a", "First", 5000}}},
        DetailsCase{"PlsDetailsWithoutTheirFileGiveNothing",
                    "a.pls",
                    "[playlist]\nTitle5=X\nFile1=a\nLength7=3\nFile9=b\n",
                    {{"a", "", none}, {"b", "", none}}},
        DetailsCase{"PlsQuotedTitleKeepsItsBlanks",
                    "a.pls",
                    "[playlist]\nFile1=a\nTitle1=\" A \"\n",
                    {{"a", " A ", none}}},
        DetailsCase{"PlsOtherSectionsIgnored",
                    "a.pls",
                    "[other]\nTitle1=X\n[playlist]\nFile1=a\n",
                    {{"a", "", none}}},
        // WPL: the attributes later players write on media.
        DetailsCase{"WplTrackTitleAndDuration",
                    "a.wpl",
                    wpl("<media src=\"a.mp3\" albumTitle=\"Al\" trackTitle=\"R &amp; B\" trackArtist=\"X\" "
                        "duration=\"185364\"/>\r\n<media src=\"b.mp3\" tid=\"{1}\"/>\r\n"),
                    {{"a.mp3", "R & B", 185'364}, {"b.mp3", "", none}}},
        DetailsCase{"WplDetailsBeforeSrc",
                    "a.wpl",
                    wpl("<media duration=\"x\" trackTitle=\"T\" src=\"a.mp3\"/>"),
                    {{"a.mp3", "T", none}}},
        DetailsCase{"WplScannedGivesEntriesOnly",
                    "a.wpl",
                    "<media src=\"a\" trackTitle=\"T\" duration=\"5\"/><",
                    {{"a", "", none}}},
        // XSPF: the track's first title and duration children.
        DetailsCase{
            "XspfTitleAndDurationOnEitherSideOfTheLocation",
            "a.xspf",
            xspf("<track><title>A</title><location>a.mp3</location><duration>404309</duration></track>\n"
                 "<track><location>b.mp3</location><title>B</title></track>\n"),
            {{"a.mp3", "A", 404'309}, {"b.mp3", "B", none}}},
        DetailsCase{"XspfOnlyTheTracksOwnFirstTitle",
                    "a.xspf",
                    xspf("<track><location>a</location><extension application=\"x\"><title>no</title>"
                         "<duration>1</duration></extension><title>A</title><title>second</title></track>"),
                    {{"a", "A", none}}},
        DetailsCase{"XspfTrackWithoutLocationLendsNothing",
                    "a.xspf",
                    xspf("<track><title>x</title><duration>1</duration></track><track><location>b</location>"
                         "</track>"),
                    {{"b", "", none}}},
        DetailsCase{"XspfTitleTrimmedAndDecoded",
                    "a.xspf",
                    xspf("<track><location>a</location><title>\n  R &amp; B &#233;\n</title>"
                         "<duration> 5 </duration></track>"),
                    {{"a", "R & B \xC3\xA9", 5}}},
        DetailsCase{"XspfTitleTextBeforeAChildElementOnly",
                    "a.xspf",
                    xspf("<track><location>a</location><title>A<b>x</b>c</title></track>"),
                    {{"a", "A", none}}},
        DetailsCase{"XspfDurationNotWholeMilliseconds",
                    "a.xspf",
                    xspf("<track><location>a</location><duration>1.5</duration></track>"),
                    {{"a", "", none}}},
        DetailsCase{
            "XspfNestedTrackDetailsStayWithTheirTrack",
            "a.xspf",
            xspf("<track><location>o</location><trackList><track><location>i</location><title>I</title>"
                 "</track></trackList><title>O</title></track>"),
            {{"o", "", none}, {"i", "I", none}}},
        DetailsCase{"XspfScanned",
                    "a.xspf",
                    "<track><location>a</location><title> A &amp; B </title><duration>5</duration></track>"
                    "<track><location>b</location></track><",
                    {{"a", "A & B", 5}, {"b", "", none}}}),
    test::CaseName());
