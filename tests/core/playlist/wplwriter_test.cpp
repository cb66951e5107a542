#include "playlist/wplreader.h"
#include "playlist/wplwriter.h"
#include "tracks.h"

#include <gtest/gtest.h>

using namespace carrytune;
using test::Track;

namespace {

constexpr std::nullopt_t none = std::nullopt;

// The text around the media elements, as the writer lays it out.
std::string wpl(std::string_view title, std::size_t count, std::string_view media) {
    return "<?wpl version=\"1.0\"?>\r\n"
           "<!-- Written by Carrytune, which replaces this file when it copies the playlist again -->\r\n"
           "<smil>\r\n    <head>\r\n        <meta name=\"Generator\" content=\"Carrytune\"/>\r\n"
           "        <meta name=\"ItemCount\" content=\"" +
           std::to_string(count) + "\"/>\r\n        <title>" + std::string(title) +
           "</title>\r\n    </head>\r\n    <body>\r\n        <seq>\r\n" + std::string(media) +
           "        </seq>\r\n    </body>\r\n</smil>\r\n";
}

} // namespace

// The whole text, spelled out, as Windows Media Player lays out a playlist; details as attributes.
TEST(wplwriter_test, WritesAWplWithItsMark) {
    const auto written = writeWplText(test::listOf({{"01 - a.mp3", "Heartbeat", 185'364},
                                                    {"b.mp3", "", none},
                                                    {"R&B/<\"x\">.mp3", "R&B", none},
                                                    {"b.mp3", "", none}}),
                                      "Party & more");
    EXPECT_EQ(written.text,
              wpl("Party &amp; more", 4,
                  "            <media src=\"01 - a.mp3\" trackTitle=\"Heartbeat\" duration=\"185364\"/>\r\n"
                  "            <media src=\"b.mp3\"/>\r\n"
                  "            <media src=\"R&amp;B/&lt;&quot;x&quot;&gt;.mp3\" trackTitle=\"R&amp;B\"/>\r\n"
                  "            <media src=\"b.mp3\"/>\r\n"));
    EXPECT_TRUE(written.leftOut.empty());
}

// A parser reads a tab or line break in an attribute as a space: they go as references. What XML can't
// carry at all (bytes that are not UTF-8, other control characters) would make the whole file unreadable
// to a player: such an entry is left out for the run to report, and in a title or the name it becomes
// U+FFFD.
TEST(wplwriter_test, EscapesWhatXmlCarriesAndLeavesOutWhatItCant) {
    const auto written = writeWplText(test::listOf({{"a\tb\r\nc.mp3", "t\xE9t\x01", none},
                                                    {"\xE9t\xE9.mp3", "", none},
                                                    {"a\x01.mp3", "", none},
                                                    {"\xEF\xBF\xBE.mp3", "", none},
                                                    {"", "", none},
                                                    {"\xC3\xA9t\xC3\xA9.mp3", "", none}}),
                                      "n\xE9");
    EXPECT_EQ(
        written.text,
        wpl("n\xEF\xBF\xBD", 2,
            "            <media src=\"a&#9;b&#13;&#10;c.mp3\" trackTitle=\"t\xEF\xBF\xBDt\xEF\xBF\xBD\"/>\r\n"
            "            <media src=\"\xC3\xA9t\xC3\xA9.mp3\"/>\r\n"));
    EXPECT_EQ(written.leftOut, (std::vector<std::size_t>{1, 2, 3, 4}));
    EXPECT_EQ(test::tracksOf(parseWplTextWithDetails(written.text)),
              (std::vector<Track>{{"a\tb\r\nc.mp3", "t\xEF\xBF\xBDt\xEF\xBF\xBD", none},
                                  {"\xC3\xA9t\xC3\xA9.mp3", "", none}}));
}
