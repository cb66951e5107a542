#include "tempdir.h"
#include "text/textfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace carrytune;

struct LinesCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

class TextLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(TextLines, SplitsByTheLineRules) {
    const auto& c = GetParam();
    const auto views = splitTextLines(c.text);
    EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    textfile_test, TextLines,
    ::testing::Values(LinesCase{"Empty", "", {}}, LinesCase{"NoBreak", "one", {"one"}},
                      LinesCase{"FinalBreakAddsNoLine", "a\nb\n", {"a", "b"}},
                      LinesCase{"CrLfIsOneBreak", "a\r\nb\r\n", {"a", "b"}},
                      LinesCase{"LoneCrAndLfBreak", "a\rb\nc", {"a", "b", "c"}},
                      LinesCase{"LfCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}},
                      LinesCase{"EmptyLinesKept", "\n\na", {"", "", "a"}},
                      LinesCase{"CrCrLf", "a\r\r\nb", {"a", "", "b"}},
                      LinesCase{"NulEndsTheText", std::string("a\nb\0c\nd", 7), {"a", "b"}},
                      LinesCase{"Utf16LooksEmpty", std::string("\xFF\xFE<\0m\0", 6), {"\xFF\xFE<"}},
                      LinesCase{"BytesUnconverted", "\xE9t\xE9\r\n\xC3\xA9", {"\xE9t\xE9", "\xC3\xA9"}}),
    test::CaseName());

TEST(textfile_test, LoadsARegularFileAsLines) {
    test::TempDir dir;
    test::writeFile(dir / "list.txt", "first\r\nsecond\n");
    std::vector<std::string> lines{"stale"};
    ASSERT_TRUE(loadTextLines(dir / "list.txt", lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "second"}));
}

TEST(textfile_test, RefusesWhatIsNoRegularFileWithAReason) {
    test::TempDir dir;
    test::makeFolders(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0); // would block forever if opened plainly

    struct Case {
        std::string path;
        std::string reason;
    };
    for (const auto& c : {Case{dir / "missing", "No such file or directory"},
                          Case{dir / "folder", "Is a directory"}, Case{dir / "fifo", "Not a regular file"}}) {
        std::string bytes = "stale";
        std::string reason;
        EXPECT_FALSE(readWholeFile(c.path, bytes, &reason)) << c.path;
        EXPECT_EQ(reason, c.reason) << c.path;
        EXPECT_TRUE(bytes.empty());
    }
}

TEST(textfile_test, ReadsAFileLargerThanOneRead) {
    test::TempDir dir;
    const auto bytes = test::noiseBytes(3 << 20, 7);
    test::writeFile(dir / "big", bytes);
    std::string read;
    ASSERT_TRUE(readWholeFile(dir / "big", read));
    EXPECT_EQ(read, bytes);
}

TEST(textfile_test, ReadsAFileThatReportsNoSize) {
    std::string bytes;
    ASSERT_TRUE(readWholeFile("/proc/self/mountinfo", bytes)); // st_size is 0 there
    EXPECT_FALSE(bytes.empty());
}

TEST(textfile_test, ABoundedReadRefusesAFileOverItsLimit) {
    test::TempDir dir;
    test::writeFile(dir / "ten", "0123456789");
    struct Case {
        std::string path;
        std::uint64_t maxSize;
        FileRead answer;
    };
    for (const auto& c : {Case{dir / "ten", 10, FileRead::Read}, Case{dir / "ten", 9, FileRead::TooLarge},
                          Case{dir / "ten", 0, FileRead::TooLarge},
                          Case{"/proc/self/mountinfo", 10, FileRead::TooLarge}, // no size: found by reading
                          Case{dir / "missing", 10, FileRead::Failed}}) {
        StopCheck never;
        std::string bytes = "stale";
        EXPECT_EQ(readWholeFileWithin(c.path, bytes, c.maxSize, never), c.answer)
            << c.path << " " << c.maxSize;
        EXPECT_EQ(bytes, c.answer == FileRead::Read ? "0123456789" : "") << c.path << " " << c.maxSize;
    }
}

TEST(textfile_test, ABoundedReadEndsAtAStop) {
    test::TempDir dir;
    test::writeFile(dir / "big", test::noiseBytes(9 << 20, 3));
    int asked = 0;
    const StopRequest second = [&asked] { return ++asked == 2; };
    StopCheck check(&second);
    std::string bytes;
    EXPECT_EQ(readWholeFileWithin(dir / "big", bytes, 16 << 20, check), FileRead::Stopped);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(bytes.empty());
}
