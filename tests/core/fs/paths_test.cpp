/*
 * Checks how a path's text is split and lower-cased, and how the two existence checks judge what
 * lies on disk. The split cases are rows of strings, each put through all three extraction
 * functions, with nothing set up on disk for them. The existence test needs real entries, so it
 * first builds them in a temporary folder and then asks about each by name.
 */
#include "fs/paths.h"
#include "tempdir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace carrytune;

// The extension keeps its dot, so "/song." yields "." and not an empty string; a path with no
// slash gets "." as its folder.
struct PathCase {
    std::string path;
    std::string extension;
    std::string fileName;
    std::string folder;
};

class PathParts : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathParts, SplitsAtTheLastSlashAndDot) {
    const auto& c = GetParam();
    EXPECT_EQ(extractFileExt(c.path), c.extension);
    EXPECT_EQ(extractFileName(c.path), c.fileName);
    EXPECT_EQ(extractFileDir(c.path), c.folder);
}

INSTANTIATE_TEST_SUITE_P(paths_test, PathParts,
                         ::testing::Values(PathCase{"/music/a.PLS", ".PLS", "a.PLS", "/music"},
                                           PathCase{"list.wpl", ".wpl", "list.wpl", "."},
                                           PathCase{"a.b/c.d.mp3", ".mp3", "c.d.mp3", "a.b"},
                                           // a dot only in a folder's name is no extension
                                           PathCase{"/x.pls/list", "", "list", "/x.pls"},
                                           PathCase{"/song.", ".", "song.", "/"},
                                           PathCase{"dir/", "", "", "dir"}, PathCase{"", "", "", "."},
                                           // backslash and colon are ordinary bytes here
                                           PathCase{"C:\\m\\a.mp3", ".mp3", "C:\\m\\a.mp3", "."}));

TEST(paths_test, LowerCaseTouchesOnlyAsciiCapitals) {
    EXPECT_EQ(lowerCase("A/B.PLS"), "a/b.pls");
    // @ and [ are the ASCII neighbours of A and Z: a range one too wide would turn them into ` and
    // {.
    EXPECT_EQ(lowerCase("\xD0\x9F\xC3\x89 Z@[`{"), "\xD0\x9F\xC3\x89 z@[`{"); // UTF-8 bytes unchanged
}

TEST(paths_test, FileExistsMeansSomethingThatIsNotAFolder) {
    test::TempDir dir;
    test::writeFile(dir / "file", "x");
    test::makeFolders(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // Links are followed, so each gets the answer of its target: a file, nothing, or a folder.
    ASSERT_EQ(::symlink("file", (dir / "link").c_str()), 0);
    ASSERT_EQ(::symlink("missing", (dir / "dangling").c_str()), 0);
    ASSERT_EQ(::symlink("folder", (dir / "folderlink").c_str()), 0);

    EXPECT_TRUE(fileExists(dir / "file"));
    EXPECT_TRUE(fileExists(dir / "fifo"));
    EXPECT_TRUE(fileExists(dir / "link"));
    EXPECT_FALSE(fileExists(dir / "folder"));
    EXPECT_FALSE(fileExists(dir / "folderlink"));
    EXPECT_FALSE(fileExists(dir / "dangling"));
    EXPECT_FALSE(fileExists(dir / "missing"));
    EXPECT_FALSE(fileExists(""));
    EXPECT_TRUE(directoryExists(dir / "folderlink"));
    EXPECT_FALSE(directoryExists(dir / "file"));
}
