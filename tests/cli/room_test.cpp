// carrytune-cli and the room on its destination: a dry run prints and writes nothing; a read-only stick is
// refused in one line; a stick too small for some files copies the others and exits 1.

#include "process.h"
#include "tempdir.h"
#include "testmount.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace carrytune;
namespace test = carrytune::test;

namespace {

test::ProcessOutcome runCli(const std::vector<std::string>& args) {
    std::vector<std::string> argv{CARRYTUNE_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::runProcess(argv);
}

// A playlist of a song of 300 kB, one of 1.5 MB and a missing one, beside its music.
struct Music {
    test::TempDir root;
    std::string playlist = root / "list.m3u";
    Music() {
        test::writeFile(root / "small.mp3", test::noiseBytes(300'000, 1));
        test::writeFile(root / "large.flac", test::noiseBytes(1'500'000, 2));
        test::writeFile(playlist, "small.mp3\nmissing.mp3\nlarge.flac\n");
    }
};

} // namespace

TEST(room_test, DryRunPrintsWhatARunWouldDoAndChangesNothing) {
    Music music;
    test::TempDir dest;
    test::writeFile(dest / "large.flac", "mine");
    struct stat before {};
    ASSERT_EQ(::stat(dest.path().c_str(), &before), 0);

    const auto dry = runCli({"--dry-run", music.playlist, dest.path()});
    EXPECT_EQ(dry.status, 1); // an entry would fail
    EXPECT_EQ(dry.err, "");
    EXPECT_EQ(dry.out.substr(0, dry.out.find("To copy")),
              "Would copy: small.mp3 (300.0 kB)\nErr: missing.mp3\nErr: large.flac (a different file of "
              "this name is in the destination)\n"); // "mine" is not large.flac's copy: the run says the same
    EXPECT_NE(dry.out.find("To copy: 1 file, 300.0 kB; "), std::string::npos) << dry.out;
    EXPECT_NE(dry.out.find(" free on the destination: it fits.\n"
                           "Dry run: nothing was written to the destination.\n"),
              std::string::npos)
        << dry.out;

    struct stat after {};
    ASSERT_EQ(::stat(dest.path().c_str(), &after), 0);
    EXPECT_EQ(test::listFolder(dest.path()), std::vector<std::string>{"large.flac"});
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST(room_test, ASmallStickTakesWhatFitsAndAReadOnlyOneIsRefused) {
    Music music;
    auto stick = test::TestMount::tmpfs(1 << 20);
    if (!stick.available()) {
        GTEST_SKIP() << stick.why();
    }
    const auto run = runCli({music.playlist, stick.path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Err: missing.mp3\n"
                       "Err: large.flac (no room on the destination: needs 1.6 MB, 679.9 kB free)\n"
                       "Всего 1 файлов из 3\n");
    EXPECT_EQ(test::listFolder(stick.path()), std::vector<std::string>{"small.mp3"});

    ASSERT_TRUE(stick.remountReadOnly());
    const auto readOnly = runCli({music.playlist, stick.path()});
    EXPECT_EQ(readOnly.status, 2);
    EXPECT_EQ(readOnly.out, "");
    EXPECT_EQ(readOnly.err, "carrytune-cli: the destination is read-only: " + stick.path() + "\n");
}
