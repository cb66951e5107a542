// carrytune-cli run under strace with failures injected into its system calls (strace -e inject=...), the
// real binary on a real disk. Each case names the call to fail by its position among the calls of that name,
// found by first tracing the same run without the fault; so the failure lands on the same call every time.

#include "copy/temporaryfile.h"
#include "process.h"
#include "tempdir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

using namespace carrytune;
namespace test = carrytune::test;

namespace {

// One failure to inject: the occurrence-th call of syscall whose traced line holds pattern gets error.
struct Fault {
    std::string syscall;
    std::string pattern;
    int occurrence;
    std::string error;
};

// The source folder: a file already in the destination (with other bytes there), small and big files, one
// whose permission bits the umask would change, and a last one after them all.
struct Fixture {
    test::TempDir root;
    std::string music = root / "music";
    std::string playlist = music + "/list.pls";
    std::vector<std::string> names{"before.mp3", "a.mp3", "big.mp3", "c.mp3", "later.mp3"};
    Fixture() {
        test::writeFile(music + "/before.mp3", test::noiseBytes(4000, 1));
        test::setModificationTime(music + "/before.mp3", 1'300'000'000);
        test::writeFile(music + "/a.mp3", test::noiseBytes(5000, 2));
        test::writeFile(music + "/big.mp3", test::noiseBytes(3 << 20, 3));
        test::writeFile(music + "/c.mp3", test::noiseBytes(100, 4));
        ::chmod((music + "/c.mp3").c_str(), 0666);
        test::writeFile(music + "/later.mp3", test::noiseBytes(7000, 5));
        std::string text = "[playlist]\n";
        for (std::size_t i = 0; i < names.size(); ++i) {
            text += "File" + std::to_string(i + 1) + "=" + names[i] + "\n";
        }
        test::writeFile(playlist, text + "NumberOfEntries=5\n");
    }
    // A new destination holding only before.mp3: an earlier copy by size and time, with bytes of its own so
    // that any write to it shows.
    std::string freshDestination(const std::string& name) const {
        const std::string dest = root / name;
        test::writeFile(dest + "/before.mp3", alreadyThere());
        test::setModificationTime(dest + "/before.mp3", 1'300'000'000);
        return dest;
    }
    static std::string alreadyThere() { return test::noiseBytes(4000, 99); }
};

// A tmpfs or ramfs has no device: copies there get their names at once, and a failed flush covers none.
bool hasNoDevice(const std::string& path) {
    struct statfs st {};
    return ::statfs(path.c_str(), &st) == 0 &&
           (st.f_type == TMPFS_MAGIC || st.f_type == RAMFS_MAGIC);
}

std::vector<std::string> injections(const std::vector<std::pair<Fault, int>>& resolved) {
    std::vector<std::string> args;
    for (const auto& [fault, when] : resolved) {
        args.push_back("-e");
        args.push_back("inject=" + fault.syscall + ":error=" + fault.error + ":when=" + std::to_string(when));
    }
    return args;
}

std::vector<std::string> straced(const std::vector<std::string>& options, const std::string& playlist,
                                 const std::string& dest) {
    std::vector<std::string> argv{"/usr/bin/strace", "-f", "-qq"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {CARRYTUNE_CLI, playlist, dest});
    return argv;
}

// The position of fault's call among the calls of its name in a run with the earlier faults injected; 0
// when no call matches.
int positionOf(const Fault& fault, const std::vector<std::pair<Fault, int>>& earlier, const Fixture& f,
               int round) {
    const std::string dest = f.freshDestination("dry" + std::to_string(round));
    const std::string trace = f.root / ("trace" + std::to_string(round));
    // A call is failed only while traced: the earlier faults' calls are traced too, and then skipped here.
    std::string traced = fault.syscall;
    for (const auto& [before, when] : earlier) {
        traced += "," + before.syscall;
    }
    auto options = injections(earlier);
    options.insert(options.end(), {"-o", trace, "-e", "trace=" + traced});
    test::runProcess(straced(options, f.playlist, dest));
    test::removeTree(dest);

    std::ifstream lines(trace);
    int position = 0, matches = 0;
    for (std::string line; std::getline(lines, line);) {
        // "PID  name(arguments) = result": only calls of the fault's name count
        const auto name = line.find_first_not_of(' ', line.find(' '));
        if (name == std::string::npos ||
            line.compare(name, fault.syscall.size() + 1, fault.syscall + "(") != 0) {
            continue;
        }
        ++position;
        if (line.find(fault.pattern) != std::string::npos && ++matches == fault.occurrence) {
            return position;
        }
    }
    return 0;
}

std::string whyStraceCantRun() {
    if (::access("/usr/bin/strace", X_OK) != 0) {
        return "strace is not installed (scripts/install-deps.sh installs it)";
    }
    const auto probe = test::runProcess({"/usr/bin/strace", "-f", "-qq", "-o", "/dev/null", "/bin/true"});
    return probe.status == 0 ? std::string() : "strace can't trace here (ptrace refused?): " + probe.err;
}

struct Case {
    const char* name;
    std::vector<Fault> faults; // in order: each is found in a run with the ones before it injected
    std::string failed;        // the entry whose copy fails, the destination ("DEST"), or the copies a failed
                        // settle covered ("SETTLED": one or more, in playlist order); empty: all copied
    std::string reason;
    bool temporaryLeft = false; // the clean-up itself was failed: the next run must clear it
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class InjectedFault : public ::testing::TestWithParam<Case> {};

TEST_P(InjectedFault, LeavesNoPartialFileAndGoesOn) {
    const Case& c = GetParam();
    if (const auto why = whyStraceCantRun(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    Fixture f;
    std::vector<std::pair<Fault, int>> resolved;
    for (const auto& fault : c.faults) {
        const int when = positionOf(fault, resolved, f, static_cast<int>(resolved.size()));
        ASSERT_GT(when, 0) << "no call of " << fault.syscall << " matches " << fault.pattern;
        resolved.emplace_back(fault, when);
    }
    const std::string dest = f.freshDestination("dest");
    auto options = injections(resolved);
    options.insert(options.end(), {"-o", "/dev/null"});
    const auto run = test::runProcess(straced(options, f.playlist, dest));

    // The copies a settle covers depend on how they were batched: none of them may be counted or named.
    // Where no copy waits for the device, the failed flush is the destination's alone.
    std::string failed = c.failed;
    if (failed == "SETTLED" && hasNoDevice(dest)) {
        failed = "DEST";
    }
    std::vector<std::string> failedNames;
    if (failed == "SETTLED") {
        for (const char* name : {"a.mp3", "big.mp3", "c.mp3", "later.mp3"}) {
            if (run.out.find(std::string("Err: ") + name + " (") != std::string::npos) {
                failedNames.push_back(name);
            }
        }
        EXPECT_FALSE(failedNames.empty()) << run.out;
    } else if (!failed.empty() && failed != "DEST") {
        failedNames.push_back(failed);
    }
    std::string log;
    if (failed == "DEST") {
        log = "Err: " + dest + " (" + c.reason + ")\n";
    }
    for (const auto& name : failedNames) {
        log += "Err: " + name + " (" + c.reason + ")\n";
    }
    EXPECT_EQ(run.out, log + "Всего " + std::to_string(5 - failedNames.size()) + " файлов из 5\n");
    EXPECT_EQ(run.status, failed.empty() ? 0 : 1) << run.err;

    // the file that was there is untouched; every other name holds its whole source or is absent
    EXPECT_EQ(test::readFile(dest + "/before.mp3"), Fixture::alreadyThere());
    std::vector<std::string> expected;
    int temporaries = 0;
    for (const auto& name : test::listFolder(dest + "/" + temporaryFolderName)) {
        temporaries += isTemporaryName(name) ? 1 : 0;
    }
    for (const auto& name : test::listFolder(dest)) {
        if (name == temporaryFolderName) {
            continue;
        }
        expected.push_back(name);
        if (name != "before.mp3") {
            EXPECT_EQ(test::readFile(dest + "/" + name), test::readFile(f.music + "/" + name)) << name;
        }
    }
    std::vector<std::string> all{"a.mp3", "before.mp3", "big.mp3", "c.mp3", "later.mp3"};
    for (const auto& name : failedNames) {
        std::erase(all, name);
    }
    EXPECT_EQ(expected, all);
    EXPECT_EQ(temporaries, c.temporaryLeft ? 1 : 0);

    if (c.temporaryLeft) { // a rerun clears the temporary file away and copies what is missing
        const auto rerun = test::runProcess({CARRYTUNE_CLI, f.playlist, dest});
        EXPECT_EQ(rerun.status, 0) << rerun.out;
        EXPECT_EQ(test::listFolder(dest),
                  (std::vector<std::string>{"a.mp3", "before.mp3", "big.mp3", "c.mp3", "later.mp3"}));
        EXPECT_EQ(test::readFile(dest + "/big.mp3"), test::readFile(f.music + "/big.mp3"));
    }
}

// Calls of big.mp3's copy: its 1 MiB chunks answer "= 1048576"; its anonymous file is the second O_TMPFILE.
const Fault bigChunk2{"copy_file_range", "= 1048576", 2, ""};
Fault with(Fault fault, const char* error) {
    fault.error = error;
    return fault;
}
const Fault noCopyFileRange{"copy_file_range", "", 1, "ENOSYS"};      // every copy through the buffer
const Fault noAnonymousFiles{"openat", "O_TMPFILE", 1, "EOPNOTSUPP"}; // named temporary files from then on

INSTANTIATE_TEST_SUITE_P(
    faults_test, InjectedFault,
    ::testing::Values(
        Case{"CopyRangeNoSpace", {with(bigChunk2, "ENOSPC")}, "big.mp3", "No space left on device"},
        Case{"CopyRangeIoError", {with(bigChunk2, "EIO")}, "big.mp3", "Input/output error"},
        Case{"CopyRangeInterrupted", {with(bigChunk2, "EINTR")}, "", ""},
        Case{"CopyRangeCrossDevice", {{"copy_file_range", "= 1048576", 1, "EXDEV"}}, "", ""},
        Case{"CopyRangeMissing", {noCopyFileRange}, "", ""},
        Case{"CopyRangeUnsupported", {{"copy_file_range", "", 1, "EOPNOTSUPP"}}, "", ""},
        Case{"CloneIoError", {{"ioctl", "FICLONE", 1, "EIO"}}, "", ""},
        Case{"CloneUnsupported", {{"ioctl", "FICLONE", 1, "EOPNOTSUPP"}}, "", ""},
        Case{"OpenSourceInterrupted", {{"openat", "\"big.mp3\"", 1, "EINTR"}}, "", ""},
        Case{"AnonymousFileNoSpace",
             {{"openat", "O_TMPFILE", 2, "ENOSPC"}},
             "big.mp3",
             "No space left on device"},
        Case{"AnonymousFileUnsupported", {noAnonymousFiles}, "", ""},
        Case{"AnonymousFileMissing", {{"openat", "O_TMPFILE", 1, "ENOSYS"}}, "", ""},
        Case{"LinkNoSpace", {{"linkat", "\"big.mp3\"", 1, "ENOSPC"}}, "big.mp3", "No space left on device"},
        Case{"LinkIoError", {{"linkat", "\"big.mp3\"", 1, "EIO"}}, "big.mp3", "Input/output error"},
        Case{"LinkInterrupted", {{"linkat", "\"big.mp3\"", 1, "EINTR"}}, "", ""},
        Case{"LinkCrossDevice",
             {{"linkat", "\"big.mp3\"", 1, "EXDEV"}},
             "big.mp3",
             "Invalid cross-device link"},
        Case{"WriteNoSpace",
             {noCopyFileRange, {"write", "= 1048576", 2, "ENOSPC"}},
             "big.mp3",
             "No space left on device"},
        Case{"WriteInterrupted", {noCopyFileRange, {"write", "= 1048576", 2, "EINTR"}}, "", ""},
        Case{"ReadIoError",
             {noCopyFileRange, {"read", "= 1048576", 2, "EIO"}},
             "big.mp3",
             "Input/output error"},
        Case{"RenameIoError",
             {noAnonymousFiles, {"renameat2", "\"big.mp3\"", 1, "EIO"}},
             "big.mp3",
             "Input/output error"},
        Case{"RenameNoSpace",
             {noAnonymousFiles, {"renameat2", "\"big.mp3\"", 1, "ENOSPC"}},
             "big.mp3",
             "No space left on device"},
        Case{"RenameInterrupted", {noAnonymousFiles, {"renameat2", "\"big.mp3\"", 1, "EINTR"}}, "", ""},
        Case{"RenameFlagsUnsupported",
             {noAnonymousFiles, {"renameat2", "RENAME_NOREPLACE", 1, "EINVAL"}},
             "",
             ""},
        Case{"LockUnsupported", {noAnonymousFiles, {"flock", "LOCK_EX", 1, "EOPNOTSUPP"}}, "", ""},
        Case{"RemovalFailsAfterNoSpace",
             {noAnonymousFiles, with(bigChunk2, "ENOSPC"), {"unlinkat", ".part\"", 1, "EIO"}},
             "big.mp3",
             "No space left on device",
             true},
        Case{"PermissionBitsIoError",
             {{"fchmod", "0666", 1, "EIO"}},
             "c.mp3",
             "could not keep the permission bits: Input/output error"},
        Case{"PermissionBitsUnsupported", {{"fchmod", "0666", 1, "EPERM"}}, "", ""},
        Case{"TimesIoError",
             {{"utimensat", "", 2, "EIO"}},
             "big.mp3",
             "could not keep the modification time: Input/output error"},
        Case{"TimesUnsupported", {{"utimensat", "", 2, "EOPNOTSUPP"}}, "", ""},
        // The first settle takes held copies' data to the device: it fails them all, and none gets its name.
        Case{"FlushIoError", {{"syncfs", "", 1, "EIO"}}, "SETTLED", "Input/output error"}),
    test::CaseName());

} // namespace
