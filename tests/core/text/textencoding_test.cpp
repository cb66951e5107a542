/*
 * Exercises playlistText, which turns a playlist's raw bytes into text. A UTF-16 mark makes it
 * convert to UTF-8, a UTF-8 mark is dropped, and other bytes come back as they were. A second test
 * gives it a StopCheck that wants to stop and looks at the result, the check and the input
 * afterwards.
 */
#include "text/textencoding.h"
#include "utf16.h"

#include <gtest/gtest.h>

using namespace carrytune;

TEST(textencoding_test, DecodesUtf16SkipsTheUtf8MarkAndLeavesOtherBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    const std::string mixed = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x8E\xB5\r\n"; // one, two, three and four bytes
    // 1365 characters of three bytes fill the decoder's 4 KiB buffer to its last byte: the odd byte after
    // them needs a buffer of its own (it was written past the end, found by fuzzing).
    std::string fullBuffer = "\xFF\xFE", fullText;
    for (int i = 0; i < 1365; ++i) {
        // The explicit length is needed because the low byte, first in little-endian order, is NUL
        // and would end a plain literal.
        fullBuffer += std::string("\x00\x09", 2); // U+0900
        fullText += "\xE0\xA4\x80";
    }
    // What cannot be decoded becomes U+FFFD (EF BF BD) and decoding goes on: 00 D8 61 00 is a high
    // surrogate without its partner, then "a". Literals are split after some hex escapes because a
    // following "a" is a hex digit too and would be read as part of the escape.
    for (const auto& c : {
             Case{"little-endian", test::utf16(mixed), mixed},
             Case{"big-endian", test::utf16(mixed, true), mixed},
             Case{"only the mark", "\xFF\xFE", ""},
             Case{"NUL characters kept", test::utf16(std::string("a\0b", 3)), std::string("a\0b", 3)},
             Case{"lone high surrogate",
                  std::string("\xFF\xFE\x00\xD8"
                              "a\0",
                              6),
                  "\xEF\xBF\xBD"
                  "a"},
             Case{"lone low surrogate",
                  std::string("\xFE\xFF\xDC\x00\x00"
                              "a",
                              6),
                  "\xEF\xBF\xBD"
                  "a"},
             Case{"high surrogate at the end",
                  std::string("\xFF\xFE"
                              "a\0\x3C\xD8",
                              6),
                  "a\xEF\xBF\xBD"},
             Case{"odd byte at the end",
                  std::string("\xFF\xFE"
                              "a\0b",
                              5),
                  "a\xEF\xBF\xBD"},
             Case{"odd byte after a full buffer", fullBuffer + "b", fullText + "\xEF\xBF\xBD"},
             Case{"utf-8 mark skipped",
                  "\xEF\xBB\xBF"
                  "a\xC3\xA9",
                  "a\xC3\xA9"},
             Case{"only the first utf-8 mark",
                  "\xEF\xBB\xBF\xEF\xBB\xBF"
                  "a",
                  "\xEF\xBB\xBF"
                  "a"},
             Case{"legacy code page untouched", "\xE9t\xE9 \xCF\xF0\xE8", "\xE9t\xE9 \xCF\xF0\xE8"},
             Case{"a lone FF is no mark",
                  "\xFF"
                  "a",
                  "\xFF"
                  "a"},
             Case{"utf-16 without a mark untouched", std::string("a\0b\0", 4), std::string("a\0b\0", 4)},
             Case{"empty", "", ""},
         }) {
        // A copy, since c is const and playlistText may empty the string it is given, as the next
        // test expects.
        std::string bytes = c.bytes;
        EXPECT_EQ(playlistText(bytes), c.text) << c.name;
    }
}

TEST(textencoding_test, AStopEndsTheDecodingWithNothing) {
    // Three Mi letters make about 6 MiB of UTF-16, and the stop is wanted from the first time it
    // is asked for.
    std::string bytes = test::utf16(std::string(3 << 20, 'a'));
    const StopRequest yes = [] { return true; };
    StopCheck check(&yes);
    EXPECT_EQ(playlistText(bytes, check), "");
    // Empty input also gives "", so only the check tells a stopped decoding from an empty
    // playlist.
    EXPECT_TRUE(check.stopped());
    EXPECT_TRUE(bytes.empty());
}
