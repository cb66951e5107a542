/*
 * Covers the two functions that bring a text file into memory and cut it up. linesOf walks a text
 * with lineAt, and its results are compared with a table of line-break cases. The other tests call
 * readFile, directly or through readAll, on real files, a folder, a FIFO and a /proc entry, and
 * check the bytes or the kind or text of the failure.
 */
#include "tempdir.h"
#include "text/textfile.h"

#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>

using namespace carrytune;

namespace {

// Every line of text by lineAt, one after the other.
std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    // lineAt returns the line and the start of the next one, which has to move forward or this
    // loop would not end. For "a\nb\n" start goes 0, 2, 4, and 4 is the size, so the final break
    // adds no empty line.
    for (std::size_t start = 0; start < text.size();) {
        const auto [line, next] = lineAt(text, start);
        lines.emplace_back(line);
        start = next;
    }
    return lines;
}

Expected<std::string> readAll(const std::string& path) {
    // Made without a request to ask, and with the largest possible limit below, so neither a stop
    // nor the size should end the read.
    StopCheck never;
    return readFile(path, std::numeric_limits<std::uint64_t>::max(), never);
}

} // namespace

struct LinesCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

class TextLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(TextLines, SplitsByTheLineRules) {
    const auto& c = GetParam();
    EXPECT_EQ(linesOf(c.text), c.lines);
}

// In "a\r\r\nb" the first CR ends "a", then CR LF together end an empty line, which leaves "b" as
// the third.
INSTANTIATE_TEST_SUITE_P(
    textfile_test, TextLines,
    ::testing::Values(LinesCase{"Empty", "", {}}, LinesCase{"NoBreak", "one", {"one"}},
                      LinesCase{"FinalBreakAddsNoLine", "a\nb\n", {"a", "b"}},
                      LinesCase{"CrLfIsOneBreak", "a\r\nb\r\n", {"a", "b"}},
                      LinesCase{"LoneCrAndLfBreak", "a\rb\nc", {"a", "b", "c"}},
                      LinesCase{"LfCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}},
                      LinesCase{"EmptyLinesKept", "\n\na", {"", "", "a"}},
                      LinesCase{"CrCrLf", "a\r\r\nb", {"a", "", "b"}},
                      LinesCase{"NulIsNoBreak", std::string("a\nb\0c", 5), {"a", std::string("b\0c", 3)}},
                      LinesCase{"BytesUnconverted", "\xE9t\xE9\r\n\xC3\xA9", {"\xE9t\xE9", "\xC3\xA9"}}),
    test::CaseName());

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
        const auto bytes = readAll(c.path);
        // Has to be an ASSERT, as the next line reads the error, which exists only when the read
        // failed.
        ASSERT_FALSE(bytes) << c.path;
        EXPECT_EQ(bytes.error().text, c.reason) << c.path;
    }
}

TEST(textfile_test, ReadsAFileLargerThanOneRead) {
    test::TempDir dir;
    const auto bytes = test::noiseBytes(9 << 20, 7);
    test::writeFile(dir / "big", bytes);
    const auto read = readAll(dir / "big");
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, bytes);
}

TEST(textfile_test, ReadsAFileThatReportsNoSize) {
    const auto bytes = readAll("/proc/self/mountinfo"); // st_size is 0 there
    ASSERT_TRUE(bytes);
    // The mount table differs from machine to machine, so the test can only ask that something was
    // read.
    EXPECT_FALSE(bytes->empty());
}

TEST(textfile_test, ABoundedReadRefusesAFileOverItsLimit) {
    test::TempDir dir;
    test::writeFile(dir / "ten", "0123456789");
    struct Case {
        std::string path;
        std::uint64_t maxSize;
        // nullopt means the read must succeed and return the ten digits.
        std::optional<Failure::Kind> failure;
    };
    // The limit is inclusive: ten bytes pass with 10 and fail with 9. A limit of 0 is a real
    // limit, not a way to switch it off.
    for (const auto& c :
         {Case{dir / "ten", 10, std::nullopt}, Case{dir / "ten", 9, Failure::Kind::TooLarge},
          Case{dir / "ten", 0, Failure::Kind::TooLarge},
          Case{"/proc/self/mountinfo", 10, Failure::Kind::TooLarge}, // no size: found by reading
          Case{dir / "missing", 10, Failure::Kind::System}}) {
        StopCheck never;
        const auto bytes = readFile(c.path, c.maxSize, never);
        if (c.failure) {
            ASSERT_FALSE(bytes) << c.path << " " << c.maxSize;
            EXPECT_EQ(bytes.error().kind, *c.failure) << c.path << " " << c.maxSize;
        } else {
            ASSERT_TRUE(bytes) << c.path << " " << c.maxSize;
            EXPECT_EQ(*bytes, "0123456789");
        }
    }
}

TEST(textfile_test, ABoundedReadEndsAtAStop) {
    test::TempDir dir;
    test::writeFile(dir / "big", test::noiseBytes(9 << 20, 3));
    int asked = 0;
    // Says no the first time and yes the second. The file must be big enough for readFile to ask
    // twice, and the final count of 2 shows that it does not ask again after the yes.
    const StopRequest second = [&asked] { return ++asked == 2; };
    StopCheck check(&second);
    // The limit of 16 MiB is above the file's 9 MiB, so the size cannot be what ends the read.
    const auto bytes = readFile(dir / "big", 16 << 20, check);
    ASSERT_FALSE(bytes);
    EXPECT_TRUE(bytes.error().isStop());
    EXPECT_EQ(asked, 2);
}
