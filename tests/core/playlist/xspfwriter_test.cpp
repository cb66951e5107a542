#include "playlist/xspfreader.h"
#include "playlist/xspfwriter.h"
#include "text/percent.h"
#include "tracks.h"

#include <gtest/gtest.h>

using namespace carrytune;
using test::Track;

namespace {

constexpr std::nullopt_t none = std::nullopt;

std::string xspf(std::string_view title, std::string_view tracks) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!-- Written by Carrytune, which replaces this file when it copies the playlist again -->\n"
           "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">\n  <title>" +
           std::string(title) + "</title>\n  <trackList>\n" + std::string(tracks) +
           "  </trackList>\n</playlist>\n";
}

} // namespace

// The whole text, spelled out; durations in milliseconds as they came.
TEST(xspfwriter_test, WritesAnXspfWithItsMark) {
    const auto written = writeXspfText(
        test::listOf({{"01 - a.mp3", "Intro", 404'309}, {"b.mp3", "", none}, {"b.mp3", "R&B <live>", 0}}),
        "Mix");
    EXPECT_EQ(written.text,
              xspf("Mix", "    <track>\n      <location>01%20-%20a.mp3</location>\n"
                          "      <title>Intro</title>\n      <duration>404309</duration>\n"
                          "    </track>\n"
                          "    <track>\n      <location>b.mp3</location>\n    </track>\n"
                          "    <track>\n      <location>b.mp3</location>\n"
                          "      <title>R&amp;B &lt;live&gt;</title>\n      <duration>0</duration>\n"
                          "    </track>\n"));
    EXPECT_TRUE(written.leftOut.empty());
}

// A location is a relative URI reference: what is no URI character is percent-escaped, byte by byte, ":" too
// so that a first folder never reads as a scheme, and "&" is XML-escaped. Read back and decoded, each is the
// name again, whatever bytes it holds.
TEST(xspfwriter_test, WritesEachNameAsAUriReference) {
    struct Case {
        std::string entry;
        std::string location;
    };
    for (const auto& c :
         {Case{"a.mp3", "a.mp3"}, Case{"Sigur R\xC3\xB3s/a b.mp3", "Sigur%20R%C3%B3s/a%20b.mp3"},
          Case{"a:b/c.mp3", "a%3Ab/c.mp3"}, Case{"100%.mp3", "100%25.mp3"}, Case{"#?[]", "%23%3F%5B%5D"},
          Case{"R&B'(x)!$*+,;=@~_-.mp3", "R&amp;B'(x)!$*+,;=@~_-.mp3"},
          Case{"\xE9t\xE9\x01\n\\\"<>|^`{}.mp3", "%E9t%E9%01%0A%5C%22%3C%3E%7C%5E%60%7B%7D.mp3"},
          Case{" a ", "%20a%20"}}) {
        const auto written = writeXspfText(EntryList{c.entry}, "");
        EXPECT_EQ(written.text,
                  xspf("", "    <track>\n      <location>" + c.location + "</location>\n    </track>\n"))
            << c.entry;
        const EntryList read = parseXspfText(written.text);
        ASSERT_EQ(read.size(), 1u) << c.entry;
        EXPECT_EQ(percentDecoded(read[0]), c.entry);
    }
}

TEST(xspfwriter_test, LeavesOutWhatNamesNoFile) {
    const auto written = writeXspfText(EntryList{"", std::string_view("a\0", 2), "b"}, "");
    EXPECT_EQ(written.text, xspf("", "    <track>\n      <location>b</location>\n    </track>\n"));
    EXPECT_EQ(written.leftOut, (std::vector<std::size_t>{0, 1}));
}
