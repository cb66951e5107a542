// --verify in a run (copyverifier.h): copies read back from the device at the end. On a fake-capacity stick
// the copy whose data the stick lost is found, removed and not counted, where a run without it reports
// success; on a sound destination every copy passes; a copy replaced meanwhile is not the run's to remove.

#include "run/copyrun.h"
#include "tempdir.h"
#include "testmount.h"

#include <gtest/gtest.h>
#include <utility>

using namespace carrytune;
using test::TestMount;
using Lines = std::vector<std::string>;

namespace {

constexpr std::size_t MiB = 1 << 20;

std::string summaryLine(std::size_t found, std::size_t entries) {
    return "Всего " + std::to_string(found) + " файлов из " + std::to_string(entries);
}

struct Run {
    Lines log;
    Expected<RunReport> outcome;
    std::vector<RunProgress> progress;
};

Run runInto(const std::string& playlist, const std::string& destination, bool verify,
            CopyRunHooks hooks = {}) {
    Run run;
    hooks.log = [&run](std::string_view line) { run.log.emplace_back(line); };
    hooks.progress = [&run, also = hooks.progress](const RunProgress& p) {
        run.progress.push_back(p);
        if (also) {
            also(p);
        }
    };
    RunOptions options;
    options.verify = verify;
    run.outcome = runCopy(playlist, destination, hooks, options);
    return run;
}

const std::string lostLine = "Err: second.mp3 (the copy on the destination reads back different: the device "
                             "may be failing or smaller than it claims)";

// A song that fits in what a fake stick keeps, and one that goes past it.
struct Songs {
    test::TempDir root;
    std::string playlist = root / "list.m3u";
    Songs() {
        test::writeFile(root / "first.mp3", test::noiseBytes(1 * MiB, 1));
        test::writeFile(root / "second.mp3", test::noiseBytes(20 * MiB, 2));
        test::writeFile(playlist, "first.mp3\nsecond.mp3\n");
    }
};

} // namespace

TEST(copyverifier_test, OnAFakeStickTheLostCopyIsFoundAndRemoved) {
    Songs songs;
    for (const bool verify : {false, true}) {
        auto stick = TestMount::fakeStick(16 * MiB, 48 * MiB);
        if (!stick.available()) {
            GTEST_SKIP() << stick.why();
        }
        const auto run = runInto(songs.playlist, stick.path(), verify);
        if (!verify) { // what every copier reports
            EXPECT_EQ(run.log, Lines{summaryLine(2, 2)});
            continue;
        }
        EXPECT_EQ(run.log, (Lines{lostLine, summaryLine(1, 2)}));
        ASSERT_TRUE(run.outcome);
        EXPECT_EQ(run.outcome->errors, 1u);
        EXPECT_EQ(test::listFolder(stick.path()), (Lines{"first.mp3", "lost+found"}));
        EXPECT_EQ(test::readFile(stick.path() + "/first.mp3"), test::readFile(songs.root / "first.mp3"));
    }
}

// Every copy passes on a sound destination, and the progress shows the reading back as a phase of its own,
// after the copying.
TEST(copyverifier_test, OnASoundDestinationEveryCopyPasses) {
    Songs songs;
    test::TempDir dest;
    test::writeFile(songs.playlist, "first.mp3\nsecond.mp3\nmissing.mp3\n");
    const auto run = runInto(songs.playlist, dest.path(), true);
    EXPECT_EQ(run.log, (Lines{"Err: missing.mp3", summaryLine(2, 3)}));
    EXPECT_EQ(test::readFile(dest / "second.mp3"), test::readFile(songs.root / "second.mp3"));
    ASSERT_FALSE(run.progress.empty());
    const RunProgress& last = run.progress.back();
    EXPECT_TRUE(last.verifying);
    EXPECT_EQ(last.copiesVerified, 2u);
    EXPECT_EQ(last.copiesToVerify, 2u);
    EXPECT_EQ(last.entriesDone, 3u);
    EXPECT_FALSE(run.progress.front().verifying);
}

// A copy that someone replaced after it got its name and before it was read back is theirs now: left as it
// is, and the entry reported.
TEST(copyverifier_test, ACopyReplacedMeanwhileIsLeftAlone) {
    Songs songs;
    test::TempDir dest;
    CopyRunHooks hooks;
    bool replaced = false;
    hooks.progress = [&](const RunProgress& p) { // once the copies have their names, before they are read
        if (p.verifying && !std::exchange(replaced, true)) {
            test::writeFile(dest / "other", "theirs");
            ASSERT_EQ(::rename((dest / "other").c_str(), (dest / "first.mp3").c_str()), 0);
        }
    };
    const auto run = runInto(songs.playlist, dest.path(), true, hooks);
    EXPECT_EQ(run.log, (Lines{"Err: first.mp3 (the copy was removed or replaced before it was read back)",
                              summaryLine(1, 2)}));
    EXPECT_EQ(test::readFile(dest / "first.mp3"), "theirs");
}
