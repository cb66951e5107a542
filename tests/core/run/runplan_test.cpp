// The room on the destination in a run (runplan.h, roomcheck.h) and the dry run (dryrun.h), through runCopy
// on real file systems: a small tmpfs fills up as a stick does; a read-only mount; FAT's largest file through
// the seam, as vfat can't be mounted everywhere.

#include "run/copyrun.h"
#include "syscall_seam.h"
#include "tempdir.h"
#include "testmount.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace carrytune;
using Lines = std::vector<std::string>;

namespace {

constexpr std::uint64_t GiB = std::uint64_t{1} << 30;

std::string summaryLine(std::size_t found, std::size_t entries) {
    return "Всего " + std::to_string(found) + " файлов из " + std::to_string(entries);
}

struct Run {
    Lines log;
    Expected<RunReport> outcome;
};

Run runInto(const std::string& playlist, const std::string& destination, RunOptions options = {},
            CopyRunHooks hooks = {}) {
    Run run;
    hooks.log = [&run](std::string_view line) { run.log.emplace_back(line); };
    run.outcome = runCopy(playlist, destination, hooks, options);
    return run;
}

std::string pls(const Lines& entries) {
    std::string text = "[playlist]\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        text += "File" + std::to_string(i + 1) + "=" + entries[i] + "\n";
    }
    return text;
}

RunOptions withDryRun(bool dryRun) {
    RunOptions options;
    options.dryRun = dryRun;
    return options;
}

// Only the lines that start with "Err: ".
Lines errorLines(const Lines& log) {
    Lines errors;
    for (const auto& line : log) {
        if (line.starts_with("Err: ")) {
            errors.push_back(line);
        }
    }
    return errors;
}

// The lines without what follows "needs": the free space the run and the dry run find may differ.
Lines withoutFigures(Lines lines) {
    for (auto& line : lines) {
        line = line.substr(0, line.find(": needs "));
    }
    return lines;
}

// The modification time of path, in nanoseconds.
std::int64_t modified(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec;
}

// Counts the files opened for writing at a destination on a tmpfs (O_TMPFILE, the way copies go there).
class WriteOpens {
public:
    WriteOpens() {
        count = 0;
        m_seam.calls().openAnonymous = [](int dir, mode_t mode) {
            ++count;
            return sys::realTable().openAnonymous(dir, mode);
        };
    }
    static inline int count = 0;

private:
    test::SysCallSeam m_seam;
};

// Music of sizes that, on a tmpfs of 2 MiB with its 64 KiB reserve, fit, don't fit and fit again in turn.
struct TightStick {
    test::TempDir root;
    std::string music = root / "music";
    test::TestMount stick = test::TestMount::tmpfs(2 << 20);
    TightStick() {
        const std::pair<const char*, std::size_t> files[] = {{"a.mp3", 700'000}, {"b.mp3", 900'000},
                                                             {"c.mp3", 600'000}, {"d.mp3", 300'000},
                                                             {"e.mp3", 500'000}, {"f.mp3", 10'000}};
        unsigned seed = 1;
        for (const auto& [name, size] : files) {
            test::writeFile(music + "/" + name, test::noiseBytes(size, seed++));
        }
        test::writeFile(music + "/list.pls",
                        pls({"a.mp3", "b.mp3", "c.mp3", "missing.mp3", "d.mp3", "e.mp3", "f.mp3"}));
    }
    std::string playlist() const { return music + "/list.pls"; }
};

} // namespace

// A file that can't fit is refused before anything of it is written; later files that fit are still copied,
// in order, and the refusal says what it needs and what is free then.
TEST(runplan_test, FilesThatDontFitAreRefusedAndLaterOnesThatFitCopied) {
    TightStick f;
    if (!f.stick.available()) {
        GTEST_SKIP() << f.stick.why();
    }
    WriteOpens opens;
    const auto run = runInto(f.playlist(), f.stick.path());

    EXPECT_EQ(
        run.log,
        (Lines{"Err: c.mp3 (no room on the destination: needs 606.3 kB, 430.0 kB free)", "Err: missing.mp3",
               "Err: e.mp3 (no room on the destination: needs 508.0 kB, 126.9 kB free)", summaryLine(4, 7)}));
    EXPECT_EQ(WriteOpens::count, 4); // c and e were never opened
    EXPECT_EQ(test::listFolder(f.stick.path()), (Lines{"a.mp3", "b.mp3", "d.mp3", "f.mp3"}));
    for (const auto& name : {"a.mp3", "b.mp3", "d.mp3", "f.mp3"}) {
        EXPECT_EQ(test::readFile(f.stick.path() + "/" + name), test::readFile(f.music + "/" + name)) << name;
    }
}

// The dry run says what the run would do, "Err: " lines and all, and leaves the destination as it was: no
// file, no folder, not even its modification time changed.
TEST(runplan_test, DryRunTellsWhatTheRunWouldDoAndWritesNothing) {
    TightStick f;
    if (!f.stick.available()) {
        GTEST_SKIP() << f.stick.why();
    }
    test::writeFile(f.music + "/other/a.mp3", "another a"); // a second a.mp3: its name is taken
    test::writeFile(f.music + "/list.pls", pls({"a.mp3", "b.mp3", "c.mp3", "missing.mp3", "./a.mp3",
                                                "other/a.mp3", "d.mp3", "e.mp3", "f.mp3"}));
    const auto before = modified(f.stick.path());

    const auto dry = runInto(f.playlist(), f.stick.path(), withDryRun(true));
    EXPECT_EQ(dry.log, (Lines{"Would copy: a.mp3 (700.0 kB)", "Would copy: b.mp3 (900.0 kB)",
                              "Err: c.mp3 (no room on the destination: needs 606.3 kB, 421.8 kB free)",
                              "Err: missing.mp3", "Already there: ./a.mp3",
                              "Err: other/a.mp3 (name taken by the file of an earlier entry: a.mp3)",
                              "Would copy: d.mp3 (300.0 kB)",
                              "Err: e.mp3 (no room on the destination: needs 508.0 kB, 114.6 kB free)",
                              "Would copy: f.mp3 (10.0 kB)",
                              "To copy: 6 files, 3.0 MB; 2.0 MB free on the destination: it does not fit, 2 "
                              "files would be left out.",
                              "Dry run: nothing was written to the destination."}));
    ASSERT_TRUE(dry.outcome);
    EXPECT_EQ(dry.outcome->found, 5u);
    EXPECT_EQ(dry.outcome->errors, 4u);
    EXPECT_TRUE(test::listFolder(f.stick.path()).empty());
    EXPECT_EQ(modified(f.stick.path()), before);

    // The run then refuses the very entries the dry run foretold, for the same reasons. The free space
    // differs a little: the plan counts a cluster more per file for what the file system keeps about it.
    const auto run = runInto(f.playlist(), f.stick.path());
    EXPECT_EQ(withoutFigures(errorLines(run.log)), withoutFigures(errorLines(dry.log)));
}

// Runs that can't start for their destination say so in one line and log nothing.
TEST(runplan_test, ADestinationWithNoRoomOrReadOnlyIsRefusedInOneLine) {
    TightStick f;
    if (!f.stick.available()) {
        GTEST_SKIP() << f.stick.why();
    }
    test::writeFile(f.stick.path() + "/filler", test::noiseBytes((2 << 20) - 70'000, 9));
    const std::string stick = f.stick.path();
    for (const bool dryRun : {false, true}) {
        const auto run = runInto(f.playlist(), stick, withDryRun(dryRun));
        if (dryRun) { // the dry run tells each file instead
            EXPECT_EQ(errorLines(run.log).size(), 7u);
            continue;
        }
        EXPECT_TRUE(run.log.empty());
        ASSERT_FALSE(run.outcome);
        EXPECT_EQ(run.outcome.error().text, "no room on the destination for any of the files to copy: the "
                                            "smallest needs 16.4 kB, 4.0 kB free: " +
                                                stick);
    }
    // With every file there already, nothing needs room: the run goes ahead, on a stick left full.
    test::removeTree(stick + "/filler");
    test::writeFile(f.music + "/there.pls", pls({"a.mp3", "b.mp3"}));
    ASSERT_TRUE(runInto(f.music + "/there.pls", stick).outcome);
    struct statvfs room {};
    ASSERT_EQ(::statvfs(stick.c_str(), &room), 0);
    test::writeFile(stick + "/filler", test::noiseBytes(room.f_bavail * room.f_frsize - 4096, 9));
    EXPECT_EQ(runInto(f.music + "/there.pls", stick).log, Lines{summaryLine(2, 2)});

    ASSERT_TRUE(f.stick.remountReadOnly());
    for (const bool dryRun : {false, true}) {
        const auto run = runInto(f.playlist(), stick, withDryRun(dryRun));
        EXPECT_TRUE(run.log.empty());
        ASSERT_FALSE(run.outcome);
        EXPECT_EQ(run.outcome.error().text, "the destination is read-only: " + stick);
    }
}

// A file larger than FAT holds is refused up front, whatever the free space, before it is opened; the others
// are copied.
TEST(runplan_test, AFileLargerThanTheFileSystemHoldsIsRefusedUpFront) {
    test::TempDir root;
    const std::string dest = root / "dest";
    test::makeFolders(dest);
    test::writeFile(root / "small.mp3", "small");
    const std::string big = root / "big.mkv";
    test::writeFile(big, "");
    ASSERT_EQ(::truncate(big.c_str(), static_cast<off_t>(4 * GiB)), 0); // sparse: takes no room here
    test::writeFile(root / "list.pls", pls({"big.mkv", "small.mp3"}));

    test::SysCallSeam seam;
    seam.calls().fstatfs = [](int fd, struct statfs* st) {
        const int result = sys::realTable().fstatfs(fd, st);
        st->f_type = MSDOS_SUPER_MAGIC;
        st->f_bavail = st->f_blocks = (std::uint64_t{64} << 30) / static_cast<std::uint64_t>(st->f_frsize);
        return result;
    };
    const auto run = runInto(root / "list.pls", dest);
    EXPECT_EQ(run.log, (Lines{"Err: big.mkv (the file is 4.3 GB, larger than the destination's file system "
                              "holds (FAT: 4 GiB less one byte))",
                              summaryLine(1, 2)}));
    EXPECT_EQ(test::listFolder(dest), Lines{"small.mp3"});
}

// The window asks once, before anything is written, when some files will be left out: its answer runs what
// fits or nothing. A run whose files all fit is not asked about.
TEST(runplan_test, AShortfallIsAskedAboutOnceBeforeAnythingIsWritten) {
    TightStick f;
    if (!f.stick.available()) {
        GTEST_SKIP() << f.stick.why();
    }
    struct Asked {
        std::size_t toCopy, leftOut;
        std::uint64_t bytes;
    };
    std::vector<Asked> asked;
    for (const bool answer : {false, true}) {
        CopyRunHooks hooks;
        hooks.confirmShortfall = [&](const RunPlan& plan) {
            asked.push_back({plan.toCopy, plan.leftOut(), plan.bytesToCopy});
            EXPECT_TRUE(test::listFolder(f.stick.path()).empty());
            return answer;
        };
        const auto run = runInto(f.playlist(), f.stick.path(), {}, hooks);
        if (!answer) {
            EXPECT_TRUE(run.log.empty());
            ASSERT_FALSE(run.outcome);
            EXPECT_EQ(run.outcome.error().text,
                      "Not started: not all files fit on the destination; nothing was copied.");
            EXPECT_TRUE(test::listFolder(f.stick.path()).empty());
        } else {
            EXPECT_EQ(run.log.back(), summaryLine(4, 7));
        }
    }
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].toCopy, 6u);
    EXPECT_EQ(asked[0].leftOut, 2u);
    EXPECT_EQ(asked[0].bytes, 3'010'000u);

    CopyRunHooks hooks;
    hooks.confirmShortfall = [](const RunPlan&) {
        ADD_FAILURE() << "asked though everything fits";
        return false;
    };
    test::TempDir roomy;
    EXPECT_EQ(runInto(f.playlist(), roomy.path(), {}, hooks).log.back(), summaryLine(6, 7));
}

namespace carrytune {

// A file of the entry's name in the destination is "already there" for the dry run only when the run would
// count it: the entry's copy (same size and time); any other file is the run's own "Err: " line.
TEST(runplan_test, DryRunCountsAFileThereAsTheRunDoes) {
    test::TempDir music, dest;
    for (const auto& name : {"copy.mp3", "other.mp3"}) {
        test::writeFile(music / name, "the song");
        test::writeFile(dest / name, std::string(name) == "copy.mp3" ? "the song" : "not it!!");
        test::setModificationTime(music / name, 1'300'000'000, 0);
        test::setModificationTime(dest / name, 1'300'000'000, std::string(name) == "copy.mp3" ? 0 : 5);
    }
    test::writeFile(music / "list.pls", pls({"copy.mp3", "other.mp3"}));
    const std::string different = "Err: other.mp3 (a different file of this name is in the destination)";

    const auto dry = runInto(music / "list.pls", dest.path(), withDryRun(true));
    ASSERT_GE(dry.log.size(), 2u);
    EXPECT_EQ(dry.log[0], "Already there: copy.mp3");
    EXPECT_EQ(dry.log[1], different);
    const auto run = runInto(music / "list.pls", dest.path());
    EXPECT_EQ(run.log, (Lines{different, summaryLine(1, 2)}));
}

} // namespace carrytune
