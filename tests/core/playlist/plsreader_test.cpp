#include "playlist/playlistfile.h"
#include "playlist/plsreader.h"
#include "tempdir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace carrytune;

struct PlsCase {
    const char* name;
    std::string text;
    EntryList entries;
};

class PlsReading : public ::testing::TestWithParam<PlsCase> {};

TEST_P(PlsReading, ReadsFileKeysInNumberOrder) {
    const auto& c = GetParam();
    test::TempDir dir;
    test::writeFile(dir / "list.pls", c.text);
    EntryList list{"stale entry"}; // a list held before is replaced
    ASSERT_TRUE(ReadPlsFile(dir / "list.pls", list));
    EXPECT_EQ(list, c.entries);
}

INSTANTIATE_TEST_SUITE_P(
    plsreader_test, PlsReading,
    ::testing::Values(
        PlsCase{"Typical",
                "[playlist]\r\nFile1=/m/a.mp3\r\nTitle1=A\r\nLength1=10\r\nFile2=rel/b.ogg\r\n"
                "NumberOfEntries=2\r\nVersion=2\r\n",
                {"/m/a.mp3", "rel/b.ogg"}},
        PlsCase{"NumberOrderNotFileOrder", "[playlist]\nFile2=second\nFile1=first\n", {"first", "second"}},
        PlsCase{"File1MissingStillGivesTheRest", "[playlist]\nFile2=b\n", {"b"}},
        PlsCase{"GapsDoNotEndTheList",
                "[playlist]\nFile1=a\nFile2=b\nFile3=c\nFile5=e\nFile9=i\n",
                {"a", "b", "c", "e", "i"}},
        PlsCase{"EmptyValueIsAnEntry", "[playlist]\nFile1=a\nFile2=\nFile3=c\n", {"a", "", "c"}},
        PlsCase{"NumbersCompareAsNumbers",
                "[playlist]\nFile10=j\nFile9=i\nFile123456789012345678901234567890=big\nFile0=z\n",
                {"z", "i", "j", "big"}},
        PlsCase{"LeadingZerosNameTheSameNumberFirstCounts",
                "[playlist]\nFile01=x\nFile1=a\nFile2=b\n",
                {"x", "b"}},
        PlsCase{"KeysOfAnyCase", "[PlayList]\nfile2=b\nFILE1=a\n", {"a", "b"}},
        PlsCase{"OtherKeysIgnored", "[playlist]\nFile=x\nFile1a=x\nFiles1=x\nFile 1=x\nFile1=a\n", {"a"}},
        PlsCase{"NumberOfEntriesNotTrusted", "[playlist]\nNumberOfEntries=1\nFile1=a\nFile2=b\n", {"a", "b"}},
        PlsCase{"OnlyTheFirstPlaylistSection",
                "[playlist]\nFile1=a\n[other]\nFile2=x\n[playlist]\nFile3=y\n",
                {"a"}},
        PlsCase{"PastTen",
                "[playlist]\nFile1=1\nFile2=2\nFile3=3\nFile4=4\nFile5=5\nFile6=6\nFile7=7\nFile8=8\n"
                "File9=9\nFile10=10\nFile11=11\n",
                {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}},
        PlsCase{"OtherSectionsIgnored", "[other]\nFile1=x\n[playlist]\nFile1=a\n", {"a"}},
        PlsCase{"NoPlaylistSection", "[list]\nFile1=a\n", {}},
        PlsCase{"DuplicatesKept", "[playlist]\nFile1=a\nFile2=a\n", {"a", "a"}},
        PlsCase{"WindowsPathsUnchanged",
                "[playlist]\nFile1=C:\\Music\\A&amp;B.mp3\n",
                {"C:\\Music\\A&amp;B.mp3"}},
        PlsCase{"LongValueNotCut",
                "[playlist]\nFile1=/" + std::string(3000, 'n') + "\n",
                {"/" + std::string(3000, 'n')}},
        PlsCase{"Utf8MarkSkipped", "\xEF\xBB\xBF[playlist]\nFile1=a\n", {"a"}}, PlsCase{"EmptyFile", "", {}}),
    test::CaseName());
