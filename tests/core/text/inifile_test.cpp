/*
 * Checks IniFile lookups with a table of small texts, each parsed afresh and asked for one key in
 * one section. A case expects either an exact value or none. The table covers name matching,
 * trimming, quotes, comments, repeated names and line ends.
 */
#include "tempdir.h"
#include "text/inifile.h"

#include <gtest/gtest.h>
#include <optional>

using carrytune::IniFile;
namespace test = carrytune::test;

struct IniCase {
    const char* name;
    std::string text;
    std::string section;
    std::string key;
    // nullopt means that nothing may be found, which differs from an empty value: "k=" expects "",
    // while ";k=a" expects nullopt.
    std::optional<std::string> value;
};

class IniLookup : public ::testing::TestWithParam<IniCase> {};

TEST_P(IniLookup, FindsTheValueByThePlsRules) {
    const auto& c = GetParam();
    const IniFile ini(c.text);
    const auto value = ini.value(c.section, c.key);
    // Ends the test when only one side has a value, so *c.value below is never taken from an empty
    // optional.
    ASSERT_EQ(value.has_value(), c.value.has_value());
    if (value) {
        EXPECT_EQ(*value, *c.value);
    }
}

// In RepeatedSectionIgnored, [P] names the same section as [p], and only the first of them counts,
// so j is not found although k would be. The last argument supplies the test names, which gtest
// needs to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    inifile_test, IniLookup,
    ::testing::Values(
        IniCase{"Plain", "[playlist]\nFile1=a.mp3\n", "playlist", "File1", "a.mp3"},
        IniCase{"NamesIgnoreAsciiCase", "[PlayList]\nFILE1=a\n", "playlist", "file1", "a"},
        IniCase{"BlanksTrimmed", " [ playlist ] \r\n\t File1 \t=  a b.mp3 \r\n", "playlist", "File1",
                "a b.mp3"},
        IniCase{"SplitsAtFirstEquals", "[p]\nFile1=a=b.mp3\n", "p", "File1", "a=b.mp3"},
        IniCase{"DoubleQuotesRemoved", "[p]\nk=\" a \"\n", "p", "k", " a "},
        IniCase{"SingleQuotesRemoved", "[p]\nk='a'\n", "p", "k", "a"},
        IniCase{"UnmatchedQuotesKept", "[p]\nk=\"a'\n", "p", "k", "\"a'"},
        IniCase{"LoneQuoteKept", "[p]\nk=\"\n", "p", "k", "\""},
        IniCase{"CommentSkipped", "[p]\n;k=a\n", "p", "k", std::nullopt},
        IniCase{"SemicolonInsideValueKept", "[p]\nk=a;b\n", "p", "k", "a;b"},
        IniCase{"FirstKeyCounts", "[p]\nk=first\nK=second\n", "p", "k", "first"},
        IniCase{"FirstSectionCounts", "[p]\nk=first\n[P]\nk=second\nj=only\n", "p", "k", "first"},
        IniCase{"RepeatedSectionIgnored", "[p]\nk=first\n[P]\nj=only\n", "p", "j", std::nullopt},
        IniCase{"OtherSectionNotMixedIn", "[p]\n[q]\nk=a\n", "p", "k", std::nullopt},
        IniCase{"KeyBeforeAnySection", "k=a\n[p]\n", "p", "k", std::nullopt},
        IniCase{"MissingSection", "[q]\nk=a\n", "p", "k", std::nullopt},
        IniCase{"EmptyValue", "[p]\nk=\n", "p", "k", ""},
        IniCase{"LoneCrEndsLines", "[p]\rk=a\rj=b", "p", "j", "b"},
        IniCase{"Utf8BomSkipped", "\xEF\xBB\xBF[p]\nk=a\n", "p", "k", "a"},
        IniCase{"LineWithoutEqualsSkipped", "[p]\nnoise\nk=a\n", "p", "k", "a"},
        IniCase{"BytesUnconverted", "[p]\nk=\xE9\xC3\xA9\n", "p", "k", "\xE9\xC3\xA9"},
        IniCase{"LongValueWhole", "[p]\nk=" + std::string(5000, 'x') + "\n", "p", "k",
                std::string(5000, 'x')}),
    test::CaseName());
