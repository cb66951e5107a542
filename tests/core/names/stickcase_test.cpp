#include "names/stickcase.h"

#include <gtest/gtest.h>

using namespace carrytune;

// Names that a stick holds as one must compare as one, in the scripts music is named in.
TEST(stickcase_test, UpperCasesAsAStickCompares) {
    struct Case {
        std::string name;
        std::string upper;
    };
    for (const auto& c : {
             Case{"abc xyz.mp3", "ABC XYZ.MP3"},
             Case{"\xC3\xA4rger \xC3\xBF", "\xC3\x84RGER \xC5\xB8"}, // äRGER ÿ -> ÄRGER Ÿ
             Case{"\xC3\xB7\xC3\x97", "\xC3\xB7\xC3\x97"},           // ÷ × stay
             Case{"\xC5\x82\xC3\xB3"
                  "d\xC5\xBA",
                  "\xC5\x81\xC3\x93"
                  "D\xC5\xB9"},                                            // łódź -> ŁÓDŹ
             Case{"\xC4\x9F\xC5\x9F\xC4\x8D", "\xC4\x9E\xC5\x9E\xC4\x8C"}, // ğşč -> ĞŞČ
             Case{"\xD0\xBC\xD0\xB8\xD1\x80 \xD1\x91\xD1\x97",
                  "\xD0\x9C\xD0\x98\xD0\xA0 \xD0\x81\xD0\x87"},                    // мир ёї
             Case{"\xCE\xB1\xCF\x82\xCE\xAC", "\xCE\x91\xCE\xA3\xCE\x86"},         // αςά -> ΑΣΆ
             Case{"\xD5\xA1", "\xD4\xB1"},                                         // Armenian ա -> Ա
             Case{"\xE1\xBB\x87", "\xE1\xBB\x86"},                                 // Vietnamese ệ -> Ệ
             Case{"\xEF\xBD\x81", "\xEF\xBC\xA1"},                                 // fullwidth ａ -> Ａ
             Case{"\xE4\xB8\xAD\xF0\x9F\x98\x80", "\xE4\xB8\xAD\xF0\x9F\x98\x80"}, // no case: as it is
             Case{"\xE9t\xE9", "\xE9T\xE9"},                                       // not UTF-8: bytes kept
         }) {
        EXPECT_EQ(stickUpperCase(c.name), c.upper) << c.name;
    }
}
