#include "text/utf8.h"

#include <gtest/gtest.h>

using namespace carrytune;

TEST(utf8_test, TellsUtf8FromOtherBytes) {
    struct Utf8Case {
        std::string text;
        bool utf8;
    };
    const std::string ascii(100, 'a'); // past the eight-byte steps, and an odd tail
    for (const auto& c : std::vector<Utf8Case>{
             {"", true},
             {ascii, true},
             {ascii + "\xC3\xA9" + ascii, true},
             {"\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE", true}, // Кино
             {"\xE4\xB8\xAD\xF0\x9F\x8E\xB5", true},     // three and four bytes
             {"\xEF\xBB\xBF", true},                     // the byte order mark is a character
             {std::string("a\0b", 3), true},             // NUL is ASCII
             {"\xF4\x8F\xBF\xBF", true},                 // U+10FFFF
             {ascii + "\xE9", false},                    // CP1252 é at the end
             {"\xCA\xE8\xED\xEE", false},                // CP1251 Кино
             {"\xC3", false},                            // cut off
             {"\xE4\xB8", false},                        // cut off
             {"\xC0\xAF", false},                        // overlong "/"
             {"\xE0\x80\xAF", false},                    // overlong "/"
             {"\xF0\x80\x80\xAF", false},                // overlong "/"
             {"\xED\xA0\x80", false},                    // a surrogate
             {"\xF4\x90\x80\x80", false},                // past U+10FFFF
             {"\xF5\x80\x80\x80", false},
             {"\x80", false}, // a lone continuation byte
             {"\xC3\xA9\xA9", false},
             {std::string(7, 'a') + "\xC3\xA9" + std::string(9, 'a') + "\xFF", false},
         }) {
        EXPECT_EQ(isUtf8(c.text), c.utf8) << c.text;
    }
}
