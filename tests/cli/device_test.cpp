// carrytune-cli onto a slow stick (an ext4 image whose writes are paced to 2 MB/s, see testmount.h): Ctrl-C
// while the run waits for the device stops it at the next step of the wait, in the middle of a file as in
// the final flush, with the summary so far and the stopped line.

#include "process.h"
#include "tempdir.h"
#include "testmount.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/syscall.h>

using namespace carrytune;
namespace test = carrytune::test;

namespace {

constexpr std::size_t MiB = 1 << 20;

// True while pid waits for a range of a file to reach its device: in sync_file_range with the flags that wait
// (/proc/PID/syscall: the call's number, then its arguments).
bool waitingForTheDevice(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    std::string fd, offset, length, flags;
    if (!(file >> number >> fd >> offset >> length >> flags)) {
        return false;
    }
    const unsigned waitFlags =
        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
    return number == SYS_sync_file_range && std::stoul(flags, nullptr, 16) == waitFlags;
}

struct Case {
    const char* name;
    std::size_t size; // of the one file: under the first bound (4 MiB), all of it is waited for at the end
    std::string summary;
    std::string stopped;
    bool whileFlushing;
};
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

} // namespace

class CtrlC : public ::testing::TestWithParam<Case> {};

TEST_P(CtrlC, WhileTheRunWaitsForTheDeviceStopsIt) {
    const Case& c = GetParam();
    auto stick = test::TestMount::slowStick(2'000'000, 64 * MiB);
    if (!stick.available()) {
        GTEST_SKIP() << stick.why();
    }
    test::TempDir source;
    test::writeFile(source / "song.flac", test::noiseBytes(c.size, 31));
    test::writeFile(source / "list.pls", "[playlist]\nFile1=song.flac\nNumberOfEntries=1\n");

    test::Process cli({CARRYTUNE_CLI, source / "list.pls", stick.path()});
    ASSERT_TRUE(test::waitUntil([&] { return waitingForTheDevice(cli.pid()); }))
        << "the run never waited for the device";
    ASSERT_EQ(::kill(cli.pid(), SIGINT), 0);
    const auto outcome = cli.wait();

    EXPECT_EQ(outcome.status, 130) << outcome.err;
    EXPECT_EQ(outcome.out, c.summary + "\n" + c.stopped + "\n");
    if (c.whileFlushing) {
        EXPECT_EQ(test::listFolder(stick.path()), (std::vector<std::string>{"lost+found", "song.flac"}));
        EXPECT_TRUE(test::readFile(stick.path() + "/song.flac") == test::readFile(source / "song.flac"));
    } else {
        EXPECT_EQ(test::listFolder(stick.path()), std::vector<std::string>{"lost+found"});
    }
}

INSTANTIATE_TEST_SUITE_P(device_test, CtrlC,
                         ::testing::Values(Case{"InTheFinalFlush", 3 * MiB, "Всего 1 файлов из 1",
                                                "Stopped while the copies were written to the device: they "
                                                "are complete, but eject the device before unplugging it.",
                                                true},
                                           Case{"InTheMiddleOfAFile", 12 * MiB, "Всего 0 файлов из 1",
                                                "Stopped before the end of the playlist.", false}),
                         test::CaseName());
