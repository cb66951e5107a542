#include "text/xmlescape.h"

#include <gtest/gtest.h>

using namespace carrytune;

// What XML carries is written so that a parser gives it back; what it can't carry is refused as a whole
// (for a path, which must not be changed) or replaced by U+FFFD (for a title).
TEST(xmlescape_test, EscapesWhatXmlCarriesAndRefusesWhatItCant) {
    struct Case {
        std::string text;
        std::optional<std::string> escaped; // none: refused
        std::string lossy;
    };
    const std::string fffd = "\xEF\xBF\xBD";
    for (const auto& c : {
             Case{"R&B <live> \"x\" 'y'", "R&amp;B &lt;live&gt; &quot;x&quot; 'y'",
                  "R&amp;B &lt;live&gt; &quot;x&quot; 'y'"},
             Case{"a\tb\r\nc", "a&#9;b&#13;&#10;c", "a&#9;b&#13;&#10;c"},
             Case{"del\x7F c1\xC2\x92 \xF0\x9F\x98\x80", "del\x7F c1\xC2\x92 \xF0\x9F\x98\x80",
                  "del\x7F c1\xC2\x92 \xF0\x9F\x98\x80"},
             Case{"a\x01"
                  "b",
                  std::nullopt, "a" + fffd + "b"},
             Case{"a\x1F", std::nullopt, "a" + fffd},
             Case{"\xEF\xBF\xBE\xEF\xBF\xBF", std::nullopt, fffd + fffd}, // U+FFFE, U+FFFF
             Case{"\xE9t\xE9", std::nullopt, fffd + "t" + fffd},          // Latin-1
             Case{"\xED\xA0\x80", std::nullopt, fffd + fffd + fffd},      // a surrogate
             Case{"\xC0\xAF", std::nullopt, fffd + fffd},                 // an overlong "/"
             Case{"a\xE2\x82", std::nullopt, "a" + fffd + fffd},          // cut short
             Case{"", "", ""},
         }) {
        std::string out = "<";
        EXPECT_EQ(appendXmlEscaped(out, c.text), c.escaped.has_value()) << c.text;
        EXPECT_EQ(out, "<" + c.escaped.value_or("")) << c.text;
        std::string lossy;
        appendXmlEscapedLossy(lossy, c.text);
        EXPECT_EQ(lossy, c.lossy) << c.text;
    }
}
