#include "text/codepage.h"
#include "text/codepagetables.h"

#include <gtest/gtest.h>

using namespace carrytune;

TEST(codepage_test, OpensTheCodePagesThatKeepAscii) {
    struct NameCase {
        std::string name;
        std::string opened; // its name(), or the failure's text
    };
    for (const auto& c : std::vector<NameCase>{
             {"cp1251", "CP1251"},
             {"WINDOWS-1251", "WINDOWS-1251"},
             {"koi8-r", "KOI8-R"},
             {"IBM866", "IBM866"},
             {"shift_jis", "CP932"}, // Windows's Shift-JIS, which keeps "\" as it is
             {"sjis", "CP932"},
             {"cp1252x", "unknown code page: cp1252x"},
             {"", "unknown code page: "},
             {"CP1251//TRANSLIT", "unknown code page: CP1251//TRANSLIT"},
             {"UTF-16", "code page not read (it does not keep ASCII as it is): UTF-16"},
             {"EBCDIC-US", "code page not read (it does not keep ASCII as it is): EBCDIC-US"},
         }) {
        const auto opened = CodePage::open(c.name);
        EXPECT_EQ(opened ? opened->name() : opened.error().text, c.opened) << c.name;
    }
}

TEST(codepage_test, ConvertsToAndFromUtf8) {
    struct ConversionCase {
        std::string codePage;
        std::string bytes;               // in the code page
        std::optional<std::string> utf8; // bytes read in it; nothing when they aren't text in it
        bool backAgain = true;           // utf8 written in the code page gives bytes again
    };
    const std::string euros(1000, '\x80'); // each € takes three bytes in UTF-8: the output outgrows its room
    std::string eurosUtf8;
    for (int i = 0; i < 1000; ++i) {
        eurosUtf8 += "\xE2\x82\xAC";
    }
    for (const auto& c : std::vector<ConversionCase>{
             {"CP1251", "\xCA\xE8\xED\xEE.mp3", "Кино.mp3"},
             {"CP866", "\x8A\xA8\xAD\xAE.mp3", "Кино.mp3"},
             {"KOI8-R", "\xEB\xC9\xCE\xCF.mp3", "Кино.mp3"},
             {"CP1252", "Caf\xE9.mp3", "Café.mp3"},
             {"CP932", "\x95\x5C.mp3", "表.mp3"}, // a second byte that is "\" in ASCII
             {"CP932", "\xB1\xB2", "ｱｲ"},         // half-width katakana: one byte each
             {"CP936", "\xD6\xD0\xCE\xC4", "中文"},
             {"CP949", "\xB0\xA1", "가"},
             {"CP950", "\xA4\xA4\xA4\xE5", "中文"},
             {"ISO-8859-5", "\xBA\xD8\xDD\xDE", "Кино"},
             {"CP1252", euros, eurosUtf8},
             {"CP1251", "a\x98", std::nullopt},      // 0x98 is no character in CP1251
             {"CP932", "a\x95", std::nullopt},       // cut in the middle of a character
             {"CP932", "\x95\x20", std::nullopt},    // a pair that is no character
             {"CP1255", "\xF9\xEC\xE5\xED", "שלום"}, // not built in: iconv's
             {"CP1251", "", ""},
         }) {
        const auto codePage = CodePage::open(c.codePage);
        ASSERT_TRUE(codePage) << c.codePage;
        EXPECT_EQ(codePage->toUtf8(c.bytes), c.utf8) << c.codePage << " " << c.bytes;
        if (c.utf8) {
            EXPECT_EQ(codePage->fromUtf8(*c.utf8), c.bytes) << c.codePage << " " << *c.utf8;
        }
    }
    // a character the code page lacks, and bytes that are no UTF-8 (cut off, overlong, a surrogate), each of
    // which could otherwise be read as a character CP1251 has (U+0430 "а" from an overlong form)
    for (const char* text : {"Café", "\xE9", "\xD0", "\xD0\xB0\xD0", "\xC0\xB0", "\xE0\x90\xB0",
                             "\xED\xA0\x80", "\xF0\x9F\x8E\xB5", "\xF0\x80\x90\xB0", "\xB0"}) {
        EXPECT_EQ(CodePage::open("CP1251")->fromUtf8(text), std::nullopt) << text;
    }
}

TEST(codepage_test, TellsTheNamesOfUtf8) {
    for (const char* name : {"UTF-8", "utf-8", "utf8", "Utf8"}) {
        EXPECT_TRUE(namesUtf8(name)) << name;
    }
    for (const char* name : {"UTF-16", "CP1251", "", "UTF-8//IGNORE"}) {
        EXPECT_FALSE(namesUtf8(name)) << name;
    }
}

// The built-in tables read every byte and pair as iconv does, since they are made from it; each writes back
// what it reads.
TEST(codepage_test, EveryBuiltInCodePageReadsAndWritesBack) {
    for (const auto& page : builtInCodePages()) {
        const std::string name(page.names.substr(0, page.names.find(' ')));
        const auto codePage = CodePage::open(name);
        ASSERT_TRUE(codePage) << name;
        std::size_t characters = 0;
        for (unsigned byte = 0x80; byte < 0x100; ++byte) {
            for (unsigned second = 0; second < (page.leads != nullptr && page.leads[byte - 0x80] ? 0x100 : 1);
                 ++second) {
                std::string bytes(1, static_cast<char>(byte));
                if (page.leads != nullptr && page.leads[byte - 0x80]) {
                    bytes += static_cast<char>(second);
                }
                const auto text = codePage->toUtf8(bytes);
                if (text) {
                    ++characters;
                    const auto back = codePage->fromUtf8(*text);
                    ASSERT_TRUE(back) << name << " " << byte << " " << second;
                    EXPECT_EQ(codePage->toUtf8(*back), text) << name << " " << byte << " " << second;
                }
            }
        }
        EXPECT_GT(characters, 64u) << name;
    }
    EXPECT_NE(builtInCodePage("CP1251"), nullptr);
    EXPECT_EQ(builtInCodePage("WINDOWS-1251"), builtInCodePage("MS-CYRL"));
    EXPECT_EQ(builtInCodePage("CP125"), nullptr);
}
