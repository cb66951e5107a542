#include "run/logtext.h"

#include <gtest/gtest.h>

using namespace carrytune;

TEST(logtext_test, ShowsWhatWouldBreakALineEscapedAndNothingElse) {
    struct Case {
        std::string text;
        // A doubled backslash here is one in the string, so a newline becomes the four characters
        // \x0A. A backslash already in the text is not doubled, so the escaped form can't be
        // turned back unambiguously.
        std::string shown;
    };
    // The NUL row passes its length, 4, because a string built from the bare literal would end
    // before the NUL.
    for (const auto& c : std::vector<Case>{
             {"a\nb\r\nc", "a\\x0Ab\\x0D\\x0Ac"},
             {std::string("nul\0", 4), "nul\\x00"},
             {"\x1B[31mred\x7F\t", "\\x1B[31mred\\x7F\\x09"},
             {"next\xC2\x85line", "next\\u{0085}line"},
             {"line\xE2\x80\xA8sep\xE2\x80\xA9par", "line\\u{2028}sep\\u{2029}par"},
             {"C:\\Music\\a.mp3", "C:\\Music\\a.mp3"},
             {"Всего é \xE2\x80\xA6 \xC2\xA0", "Всего é \xE2\x80\xA6 \xC2\xA0"}, // other UTF-8 stays
             {"emoji \xF0\x9F\x8E\xB5 \xE2\x80\x8D", "emoji \xF0\x9F\x8E\xB5 \xE2\x80\x8D"},
             {"", ""},
         }) {
        EXPECT_EQ(escapeControls(c.text), c.shown) << c.shown;
    }
}

// A terminal or a window reads more than C0 controls as commands: C1 controls (CSI, OSC) in UTF-8 or as
// single bytes, and bidirectional overrides that show "\u202E3pm.exe_tnedicni" as "incident_exe.mp3".
TEST(logtext_test, C1ControlsBidiOverridesAndBytesThatAreNoUtf8AreShownEscaped) {
    struct Case {
        std::string text;
        std::string shown;
    };
    for (const auto& c : std::vector<Case>{
             {"\xC2\x9B"
              "2Jclear",
              "\\u{009B}2Jclear"},
             {"\xC2\x9D"
              "0;title\xC2\x9C",
              "\\u{009D}0;title\\u{009C}"},
             {"\xC2\x80 \xC2\x9F \xC2\xA0", "\\u{0080} \\u{009F} \xC2\xA0"},
             {"raw \x9B"
              "2J",
              "raw \\x9B2J"},
             {"\xE2\x80\xAE"
              "3pm.exe_tnedicni",
              "\\u{202E}3pm.exe_tnedicni"},
             {"\xE2\x80\x8E\xE2\x80\x8F\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD",
              "\\u{200E}\\u{200F}\\u{202A}\\u{202B}\\u{202C}\\u{202D}"},
             {"\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9\xD8\x9C",
              "\\u{2066}\\u{2067}\\u{2068}\\u{2069}\\u{061C}"},
             // bytes that are no UTF-8: stray, cut short, overlong, surrogates, past U+10FFFF
             {"\xC2\xE2\x80\xFF", "\\xC2\\xE2\\x80\\xFF"},
             {"\xE2\x80", "\\xE2\\x80"},
             {"\xC0\xAF \xE0\x80\xAF", "\\xC0\\xAF \\xE0\\x80\\xAF"},
             {"\xED\xA0\x80", "\\xED\\xA0\\x80"},
             {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
             {"cp1251 \xC2\xF1\xE5", "cp1251 \\xC2\\xF1\\xE5"},
         }) {
        EXPECT_EQ(escapeControls(c.text), c.shown) << c.shown;
    }
}
