// carrytune-cli killed (SIGKILL) in the middle of a big file, on the temporary folder's disk, a tmpfs and an
// exFAT stick, then run again. strace makes "the middle" certain without guessing at time: the fifth chunk's
// call (copy_file_range, or write where the data goes through the buffer) is held for a minute, the test
// waits until the copy's file has grown past four chunks, and kills the program there.

#include "copy/temporaryfile.h"
#include "process.h"
#include "tempdir.h"
#include "testmount.h"

#include <csignal>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace carrytune;
namespace test = carrytune::test;

namespace {

constexpr std::size_t chunk = 1 << 20;

std::string whyStraceCantRun() {
    if (::access("/usr/bin/strace", X_OK) != 0) {
        return "strace is not installed (scripts/install-deps.sh installs it)";
    }
    const auto probe = test::runProcess({"/usr/bin/strace", "-f", "-qq", "-o", "/dev/null", "/bin/true"});
    return probe.status == 0 ? std::string() : "strace can't trace here (ptrace refused?): " + probe.err;
}

// carrytune-cli copying playlist into dest under strace, held at the fifth chunk of its data.
std::vector<std::string> heldAtTheFifthChunk(const std::string& playlist, const std::string& dest) {
    return {"/usr/bin/strace",
            "-f",
            "-qq",
            "-o",
            "/dev/null",
            "-e",
            "inject=copy_file_range:delay_exit=60s:when=5",
            "-e",
            "inject=write:delay_exit=60s:when=5",
            CARRYTUNE_CLI,
            playlist,
            dest};
}

// The carrytune-cli that strace (pid tracer) started; 0 until it runs (strace forks helpers of its own too).
pid_t tracee(pid_t tracer) {
    for (const pid_t child : test::childrenOf(tracer)) {
        char exe[4096];
        const std::string link = "/proc/" + std::to_string(child) + "/exe";
        const ssize_t size = ::readlink(link.c_str(), exe, sizeof exe);
        if (size > 0 && std::string(exe, static_cast<std::size_t>(size)) == CARRYTUNE_CLI) {
            return child;
        }
    }
    return 0;
}

// How far pid has written into a file of folder: the offset of its descriptor there, or 0.
std::uint64_t writtenInto(pid_t pid, const std::string& folder) {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    std::uint64_t furthest = 0;
    for (const auto& fd : test::listFolder(fds)) {
        char target[4096];
        const ssize_t size = ::readlink((fds + "/" + fd).c_str(), target, sizeof target - 1);
        if (size <= 0 || std::string(target, static_cast<std::size_t>(size)).rfind(folder + "/", 0) != 0) {
            continue;
        }
        const std::string info = test::readFile("/proc/" + std::to_string(pid) + "/fdinfo/" + fd);
        if (const auto pos = info.find("pos:"); pos != std::string::npos) {
            furthest = std::max<std::uint64_t>(furthest, std::stoull(info.substr(pos + 4)));
        }
    }
    return furthest;
}

// Starts carrytune-cli copying playlist into dest under strace and answers once it is held mid-file, with
// the program's pid; 0 (with a test failure) when it never got there.
pid_t startHeldMidCopy(test::Process& tracer, const std::string& dest) {
    pid_t cli = 0;
    const bool held = test::waitUntil([&] {
        cli = cli != 0 ? cli : tracee(tracer.pid());
        return cli != 0 && writtenInto(cli, dest) >= 4 * chunk;
    });
    EXPECT_TRUE(held) << "the copy never reached its fifth chunk: pid " << cli << ", "
                      << (cli != 0 ? writtenInto(cli, dest) : 0) << " bytes written";
    return held ? cli : 0;
}

// The temporary files in the temporary folder of folder.
std::vector<std::string> temporariesIn(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& name : test::listFolder(folder + "/" + temporaryFolderName)) {
        if (isTemporaryName(name)) {
            found.push_back(name);
        }
    }
    return found;
}

struct Source {
    test::TempDir root;
    std::string playlist = root / "list.pls";
    Source() {
        test::writeFile(root / "big.mp3", test::noiseBytes(16 * chunk, 21));
        test::writeFile(root / "small.mp3", test::noiseBytes(3000, 22));
        test::writeFile(playlist, "[playlist]\nFile1=big.mp3\nNumberOfEntries=1\n");
        test::writeFile(root / "other.pls", "[playlist]\nFile1=small.mp3\nNumberOfEntries=1\n");
    }
};

// True once pid has exited: gone, or a zombie waiting to be reaped.
bool ended(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(file, line)) {
        return true;
    }
    const auto close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z' ||
           line[close + 2] == 'X';
}

class KilledMidCopy : public ::testing::TestWithParam<test::FileSystemCase> {};

TEST_P(KilledMidCopy, LeavesNothingUnderTheFinalNameAndTheRerunCopiesTheFileWhole) {
    if (const auto why = whyStraceCantRun(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const test::TestDestination dest(GetParam());
    if (!dest.available()) {
        GTEST_SKIP() << dest.why();
    }
    Source source;
    // its copy, there before: same size and modification time
    test::writeFile(dest.path() + "/small.mp3", test::readFile(source.root / "small.mp3"));
    test::setModificationTime(source.root / "small.mp3", 1'300'000'000, 0);
    test::setModificationTime(dest.path() + "/small.mp3", 1'300'000'000, 0);
    test::Process tracer(heldAtTheFifthChunk(source.playlist, dest.path()));
    const pid_t cli = startHeldMidCopy(tracer, dest.path());
    ASSERT_NE(cli, 0);
    ASSERT_EQ(::kill(cli, SIGKILL), 0);
    ::kill(tracer.pid(), SIGKILL); // strace would otherwise sit out the held call's delay
    tracer.wait();
    // Its files (and the folder's lock) are let go only once it has exited; until then a rerun would wait.
    ASSERT_TRUE(test::waitUntil([cli] { return ended(cli); }, std::chrono::seconds(10)));

    // a named temporary file may stay (where the file system has no anonymous ones); never the final name
    auto left = test::listFolder(dest.path());
    std::erase(left, "small.mp3");
    const auto temporaries = temporariesIn(dest.path());
    EXPECT_EQ(left, temporaries.empty() ? std::vector<std::string>{}
                                        : std::vector<std::string>{temporaryFolderName});
    EXPECT_LE(temporaries.size(), 1u);

    // a run that copies nothing there clears it away all the same
    const auto nothingNew = test::runProcess({CARRYTUNE_CLI, source.root / "other.pls", dest.path()});
    EXPECT_EQ(nothingNew.out, "Всего 1 файлов из 1\n");
    EXPECT_EQ(test::listFolder(dest.path()), std::vector<std::string>{"small.mp3"});

    const auto rerun = test::runProcess({CARRYTUNE_CLI, source.playlist, dest.path()});
    EXPECT_EQ(rerun.out, "Всего 1 файлов из 1\n");
    EXPECT_EQ(rerun.status, 0) << rerun.err;
    EXPECT_EQ(test::listFolder(dest.path()), (std::vector<std::string>{"big.mp3", "small.mp3"}));
    EXPECT_TRUE(test::readFile(dest.path() + "/big.mp3") == test::readFile(source.root / "big.mp3"));
}

INSTANTIATE_TEST_SUITE_P(
    kill_test, KilledMidCopy,
    ::testing::Values(test::FileSystemCase{"LocalDisk", nullptr},
                      test::FileSystemCase{"Tmpfs", [] { return test::TestMount::tmpfs(64 << 20); }},
                      test::FileSystemCase{"Exfat", [] { return test::TestMount::exfat(64 << 20); }}),
    test::CaseName());

// True while pid sleeps in clock_nanosleep (/proc/PID/syscall: the call's number first), as a run does
// between its tries of a folder another run holds.
bool sleeping(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    return (file >> number) && number == SYS_clock_nanosleep;
}

// Two runs into one stick at once: the second waits until the first has ended, saying so, and then replaces
// nothing. Without the wait two runs into one exFAT folder replaced each other's copies (a rename there can't
// refuse a taken name, so each run's look-up found a name free an instant before the other's rename). The
// first, held mid-copy, keeps its live temporary file meanwhile, and finishes whole once released.
TEST(kill_test, ASecondRunIntoTheSameFolderWaitsForTheFirstAndReplacesNothing) {
    if (const auto why = whyStraceCantRun(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    auto exfat = test::TestMount::exfat(64 << 20);
    if (!exfat.available()) {
        GTEST_SKIP() << exfat.why();
    }
    // The first run outlives its tracer once released: it must come back to this process to be reaped.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    Source source;
    test::writeFile(source.root / "other/big.mp3", test::noiseBytes(1000, 23)); // another file of that name
    test::writeFile(source.root / "second.pls",
                    "[playlist]\nFile1=other/big.mp3\nFile2=small.mp3\nNumberOfEntries=2\n");
    test::Process tracer(heldAtTheFifthChunk(source.playlist, exfat.path()));
    const pid_t first = startHeldMidCopy(tracer, exfat.path());
    ASSERT_NE(first, 0);
    const auto live = temporariesIn(exfat.path());
    ASSERT_EQ(live.size(), 1u);

    test::Process second({CARRYTUNE_CLI, source.root / "second.pls", exfat.path()});
    ASSERT_TRUE(test::waitUntil([&] { return sleeping(second.pid()); }, std::chrono::seconds(10)))
        << "the second run did not wait";
    EXPECT_EQ(test::listFolder(exfat.path()), std::vector<std::string>{temporaryFolderName});
    EXPECT_EQ(temporariesIn(exfat.path()), live);

    // Released (its tracer killed, the kernel lets it go on), the first run finishes the copy it was held in.
    ASSERT_EQ(::kill(tracer.pid(), SIGKILL), 0);
    tracer.wait();
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const auto outcome = second.wait();
    // The first run's big.mp3 is not a copy of the second's: left as it is, and not counted as the second's.
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_EQ(outcome.out, "Waiting for another run copying into " + exfat.path() +
                               " to end…\nErr: other/big.mp3 (a different file of this name is in the "
                               "destination)\nВсего 1 файлов из 2\n");
    EXPECT_EQ(test::listFolder(exfat.path()), (std::vector<std::string>{"big.mp3", "small.mp3"}));
    EXPECT_TRUE(test::readFile(exfat.path() + "/big.mp3") == test::readFile(source.root / "big.mp3"));
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

} // namespace
