/*
 * Feeds a table of strings to escapeControls and compares the results byte for byte: control
 * characters and the UTF-8 forms of U+0085, U+2028 and U+2029 become \xNN, one escape per byte.
 */
#include "run/logtext.h"

#include <gtest/gtest.h>

using namespace carrytune;

TEST(logtext_test, ShowsWhatWouldBreakALineEscapedAndNothingElse) {
    struct Case {
        std::string text;
        std::string shown;
    };
    // The NUL case passes its length, 4, because a string made from the bare literal would end
    // before the NUL.
    for (const auto& c : std::vector<Case>{
             {"a\nb\r\nc", "a\\x0Ab\\x0D\\x0Ac"},
             {std::string("nul\0", 4), "nul\\x00"},
             {"\x1B[31mred\x7F\t", "\\x1B[31mred\\x7F\\x09"},
             {"next\xC2\x85line", "next\\xC2\\x85line"},
             {"line\xE2\x80\xA8sep\xE2\x80\xA9par", "line\\xE2\\x80\\xA8sep\\xE2\\x80\\xA9par"},
             {"C:\\Music\\a.mp3", "C:\\Music\\a.mp3"},
             {"Всего é \xE2\x80\xA6 \xC2\xA0", "Всего é \xE2\x80\xA6 \xC2\xA0"}, // other UTF-8 stays
             {"\xC2\xE2\x80\xFF", "\xC2\xE2\x80\xFF"},                           // so do stray bytes
             {"\xE2\x80", "\xE2\x80"},
             {"", ""},
         }) {
        EXPECT_EQ(escapeControls(c.text), c.shown) << c.shown;
    }
}
