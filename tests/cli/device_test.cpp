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
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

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

namespace {

// A FUSE folder holding one file, song.mp3, whose reads never answer (a network share that hung): the first
// read touches the file "reading" beside the mount point, then waits for ever.
constexpr const char* hungSource = R"(
import os, sys, threading
from fusepy import FUSE, Operations
class Hung(Operations):
    def getattr(self, path, fh=None):
        if path == '/':
            return {'st_mode': 0o40755, 'st_nlink': 2}
        if path == '/song.mp3':
            return {'st_mode': 0o100644, 'st_nlink': 1, 'st_size': 1000000}
        raise OSError(2, 'no such file')
    def readdir(self, path, fh):
        return ['.', '..', 'song.mp3']
    def read(self, path, size, offset, fh):
        open(sys.argv[2], 'w').close()
        threading.Event().wait()
FUSE(Hung(), sys.argv[1], foreground=True, nothreads=False)
)";

// The state letter of pid in /proc/PID/stat ('Z' once it ended and waits to be reaped), or 0 when it is gone.
char stateOf(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(file, line);
    const auto end = line.rfind(')');
    return end == std::string::npos || end + 2 >= line.size() ? 0 : line[end + 2];
}

} // namespace

// A read of a source that never answers can't be cut short by a handled signal: the first Ctrl-C asks the
// run to stop and, when it has not stopped within a second, says that a second one quits now; the second
// ends the program at once. It used to wait for ever, whatever signals came.
TEST(device_test, ASecondCtrlCEndsARunStuckReadingAHungSource) {
    if (test::runCommand("/usr/bin/python3 -c 'import fusepy'") != 0) {
        GTEST_SKIP() << "python3-fusepy is missing (scripts/install-deps.sh installs it)";
    }
    test::TempDir root;
    const std::string mount = root / "share", reading = root / "reading", dest = root / "dest";
    test::makeFolders(mount);
    test::makeFolders(dest);
    test::writeFile(root / "hung.py", hungSource);
    test::writeFile(root / "list.pls", "[playlist]\nFile1=" + mount + "/song.mp3\nNumberOfEntries=1\n");
    std::string pidText;
    ASSERT_EQ(test::runCommand("/usr/bin/python3 '" + root / "hung.py" + "' '" + mount + "' '" + reading +
                                   "' >'" + root / "fuse.log" + "' 2>&1 & echo $!",
                               &pidText),
              0);
    const pid_t server = static_cast<pid_t>(std::atoi(pidText.c_str()));
    struct Unmount {
        std::string path;
        pid_t server;
        ~Unmount() {
            ::umount2(path.c_str(), MNT_DETACH);
            ::kill(server, SIGKILL);
        }
    } unmount{mount, server};
    struct stat base {};
    ::stat(root.path().c_str(), &base);
    if (!test::waitUntil(
            [&] {
                struct stat st {};
                return ::stat(mount.c_str(), &st) == 0 && st.st_dev != base.st_dev;
            },
            std::chrono::seconds(20))) {
        GTEST_SKIP() << "the FUSE folder did not come up: " << test::readFile(root / "fuse.log");
    }

    test::Process cli({CARRYTUNE_CLI, root / "list.pls", dest});
    ASSERT_TRUE(
        test::waitUntil([&] { return ::access(reading.c_str(), F_OK) == 0; }, std::chrono::seconds(20)))
        << "the run never read the source";
    ASSERT_EQ(::kill(cli.pid(), SIGINT), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_NE(stateOf(cli.pid()), 'Z') << "the read ended after all: nothing to show here";
    ASSERT_EQ(::kill(cli.pid(), SIGINT), 0);
    EXPECT_TRUE(test::waitUntil([&] { return stateOf(cli.pid()) == 'Z'; }, std::chrono::seconds(10)))
        << "a second Ctrl-C did not end the program";
    ::kill(cli.pid(), SIGKILL); // should it still wait, the test ends all the same
    const auto outcome = cli.wait();
    EXPECT_EQ(outcome.status, 128 + SIGINT);
    EXPECT_EQ(outcome.err, "carrytune-cli: stopping; press Ctrl-C again to quit now\n");
    EXPECT_TRUE(test::listFolder(dest).empty());
}
