/*
 * Checks decodeXmlReferences from both sides: the five named and the numeric references become
 * UTF-8 in a single pass, and whatever is not a valid reference stays as written.
 */
#include "text/xmlrefs.h"

#include <gtest/gtest.h>

using carrytune::decodeXmlReferences;

TEST(xmlrefs_test, DecodesTheFivePredefinedAndNumericReferences) {
    struct Case {
        std::string in;
        std::string out;
    };
    for (const auto& c : {
             Case{"Rock &amp; Roll.mp3", "Rock & Roll.mp3"},
             Case{"&lt;&gt;&quot;&apos;", "<>\"'"},
             Case{"caf&#233;", "caf\xC3\xA9"},
             Case{"&#x4e2D;", "\xE4\xB8\xAD"},      // hex digits in either case
             Case{"&#x1F3B5;", "\xF0\x9F\x8E\xB5"}, // four-byte UTF-8
             Case{"&#65;&#x41;", "AA"},
             Case{"&amp;amp;", "&amp;"}, // decoded once, not twice
             Case{"no references", "no references"},
         }) {
        EXPECT_EQ(decodeXmlReferences(c.in), c.out) << c.in;
    }
}

TEST(xmlrefs_test, LeavesWhatIsNoReferenceAsWritten) {
    // D800 is a surrogate and 110000 lies just past the last code point, 10FFFF. The eleven nines
    // do not fit in 32 bits, so a number that wrapped round could pass for a character.
    for (const std::string text : {"&nbsp;", "a & b", "&amp", "&#;", "&#x;", "&#0;", "&#xD800;", "&#x110000;",
                                   "&#12a;", "&#X41;", "&", "&;", "&#99999999999;"}) {
        EXPECT_EQ(decodeXmlReferences(text), text);
    }
}
