// carrytune-cli --verify onto a fake-capacity stick (testmount.h): the file whose data the stick lost is
// reported for every entry that names it and the run exits 1, where the same run without --verify reports
// success; a playlist written with it names only the copies that read back whole.

#include "process.h"
#include "tempdir.h"
#include "testmount.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace carrytune;
namespace test = carrytune::test;

namespace {

constexpr std::size_t MiB = 1 << 20;

struct Case {
    const char* name;
    std::vector<std::string> options;
    int status;
    std::string out;
    std::vector<std::string> written = {}; // the entries of the playlist written, if one is asked for
};
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

} // namespace

class VerifyOnAFakeStick : public ::testing::TestWithParam<Case> {};

TEST_P(VerifyOnAFakeStick, ReportsTheLostFilesOnlyWithVerify) {
    const Case& c = GetParam();
    auto stick = test::TestMount::fakeStick(16 * MiB, 48 * MiB);
    if (!stick.available()) {
        GTEST_SKIP() << stick.why();
    }
    test::TempDir music;
    test::writeFile(music / "first.mp3", test::noiseBytes(1 * MiB, 1));
    test::writeFile(music / "second.mp3", test::noiseBytes(20 * MiB, 2));
    test::writeFile(music / "list.pls", "[playlist]\nFile1=first.mp3\nFile2=second.mp3\nFile3=second.mp3\n");

    std::vector<std::string> argv{CARRYTUNE_CLI};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    argv.insert(argv.end(), {music / "list.pls", stick.path()});
    const auto run = test::runProcess(argv);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.out);
    if (!c.written.empty()) {
        std::ifstream playlist(stick.path() + "/list.m3u8");
        std::vector<std::string> entries;
        for (std::string line; std::getline(playlist, line);) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            if (!line.empty() && line[0] != '#') {
                entries.push_back(line);
            }
        }
        EXPECT_EQ(entries, c.written);
    }
}

constexpr const char* lostSecond = "Err: second.mp3 (the copy on the destination reads back different: the "
                                   "device may be failing or smaller than it claims)\n";

INSTANTIATE_TEST_SUITE_P(
    , VerifyOnAFakeStick,
    ::testing::Values(
        Case{"Plain", {}, 0, "Всего 3 файлов из 3\n"},
        Case{"Verify", {"--verify"}, 1, std::string(lostSecond) + lostSecond + "Всего 1 файлов из 3\n"},
        Case{"VerifyThenWritePlaylist",
             {"--verify", "--write-playlist"},
             1,
             std::string(lostSecond) + lostSecond + "Всего 1 файлов из 3\n",
             {"first.mp3"}}),
    test::CaseName());
