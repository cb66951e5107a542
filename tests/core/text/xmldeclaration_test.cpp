/*
 * Passes whole texts to declaredXmlEncoding and compares the name it returns, spelled as in the
 * declaration; an empty result stands for no encoding found.
 */
#include "text/xmldeclaration.h"

#include <gtest/gtest.h>

using namespace carrytune;

TEST(xmldeclaration_test, ReadsTheEncodingOfTheDeclaration) {
    struct DeclarationCase {
        std::string text;
        std::string encoding;
    };
    // In "a'b" only the kind of quote that opened the value closes it. The row with 2000 spaces
    // before the equals sign expects nothing, although XML allows white space there.
    for (const auto& c : std::vector<DeclarationCase>{
             {"<?xml version=\"1.0\" encoding=\"windows-1251\"?><smil/>", "windows-1251"},
             {"<?xml version='1.0' encoding='KOI8-R' standalone='yes'?>", "KOI8-R"},
             {"\r\n  <?xml version = \"1.0\"\n encoding = \"UTF-8\" ?>", "UTF-8"},
             {"<?xml encoding=\"a'b\"?>", "a'b"},
             {"<?xml version=\"1.0\"?><playlist encoding=\"x\"/>", ""}, // not in the declaration
             {"<?wpl version=\"1.0\"?>", ""},
             {"<?xml-stylesheet href=\"a\" encoding=\"x\"?>", ""},
             {"<playlist/>", ""},
             {"<?xml version=\"1.0\" encoding=\"windows-1251", ""}, // never closed
             {"<?xml version=\"1.0\" encoding=windows-1251?>", ""},
             {"<?xml version=\"1.0\" encoding" + std::string(2000, ' ') + "=\"x\"?>", ""},
             {"", ""},
         }) {
        EXPECT_EQ(declaredXmlEncoding(c.text), c.encoding) << c.text;
    }
}
