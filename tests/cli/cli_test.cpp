// carrytune-cli run as a real program on the fixtures in tests/data/cli.

#include "process.h"
#include "tempdir.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace carrytune;
namespace test = carrytune::test;

namespace {

const std::string data = CARRYTUNE_TEST_DATA "/cli";

struct Outcome {
    // Stays -1 when the fork fails, a value no child can exit with, so a test's status check fails
    // too.
    int status = -1;
    std::string out;
    std::string err;
};

// Runs carrytune-cli with args. With stopFirst, SIGINT is made pending in the child before exec (blocked,
// then sent to itself), so the program finds it the moment it installs its handler: no race with a run that
// could finish before a signal sent from here arrives. Standard output goes to stdoutTo when given (and is
// then not captured).
Outcome runCli(const std::vector<std::string>& args, bool stopFirst = false,
               const std::string& stdoutTo = {}) {
    test::TempDir capture;
    // Output goes to files, not pipes, so the child can't block on a full pipe while this process
    // just waits for it. They lie in a folder of their own and so never appear in a test's listing
    // of its destination.
    const std::string outPath = stdoutTo.empty() ? capture / "out" : stdoutTo, errPath = capture / "err";
    std::vector<std::string> all{CARRYTUNE_CLI};
    all.insert(all.end(), args.begin(), args.end());
    // execv wants an array of mutable pointers ended by a null one. They point into the strings of
    // all, which must not change from here on. It is built before the fork because allocating
    // memory is not async-signal-safe.
    std::vector<char*> argv;
    for (auto& arg : all) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    Outcome outcome;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << "could not fork";
        return outcome;
    }
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) {
            ::_exit(127);
        }
        // The signal mask and pending signals both survive exec. So the mask is set in full: empty
        // for an ordinary run, whatever the test process had blocked, and SIGINT alone for a run
        // to be stopped.
        sigset_t mask;
        sigemptyset(&mask);
        if (stopFirst) {
            sigaddset(&mask, SIGINT);
        }
        ::sigprocmask(SIG_SETMASK, &mask, nullptr);
        if (stopFirst) {
            ::signal(SIGINT, SIG_DFL); // an ignored signal would not stay pending
            ::kill(::getpid(), SIGINT);
        }
        ::execv(CARRYTUNE_CLI, argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal gives 128 plus the signal's number, as in a shell: SIGINT is 2,
    // so 130. A program that handles SIGINT and exits with 130 gives the same status; the summary
    // the stop tests expect tells the two apart.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // A target given by the caller is not read back: /dev/full, which one test passes, yields null
    // bytes without end.
    outcome.out = stdoutTo.empty() ? test::readFile(outPath) : std::string();
    outcome.err = test::readFile(errPath);
    return outcome;
}

} // namespace

TEST(cli_test, PlsFixtureCopiesAndReportsTheMissingEntry) {
    test::TempDir dest;
    const auto run = runCli({data + "/party.pls", dest.path()});
    EXPECT_EQ(run.out, "Err: music/missing.mp3\nВсего 2 файлов из 3\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(test::listFolder(dest.path()), (std::vector<std::string>{"a.mp3", "b.mp3"}));
    EXPECT_EQ(test::readFile(dest / "b.mp3"), test::readFile(data + "/music/sub/b.mp3"));
}

TEST(cli_test, WplFixtureWithEverythingFoundExitsZero) {
    test::TempDir dest;
    const auto run = runCli({data + "/party.wpl", dest.path()});
    EXPECT_EQ(run.out, "Всего 2 файлов из 2\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(test::readFile(dest / "a.mp3"), test::readFile(data + "/music/a.mp3"));

    const auto again = runCli({data + "/party.wpl", dest.path()}); // all there already: nothing overwritten
    // Files already in place count towards the total, so a repeated run prints the same line as
    // the first.
    EXPECT_EQ(again.out, run.out);
    EXPECT_EQ(again.status, 0);
}

TEST(cli_test, M3uAndXspfFixturesAreRead) {
    struct Case {
        std::string playlist;
        std::string out;
        int status;
    };
    // Both lists lead to the same two files. The M3U one names a missing third, hence 3 in its
    // total and status 1.
    for (const auto& c : {Case{"party.m3u", "Err: music/missing.mp3\nВсего 2 файлов из 3\n", 1},
                          Case{"party.xspf", "Всего 2 файлов из 2\n", 0}}) {
        test::TempDir dest;
        const auto run = runCli({data + "/" + c.playlist, dest.path()});
        EXPECT_EQ(run.out, c.out) << c.playlist;
        EXPECT_EQ(run.err, "") << c.playlist;
        EXPECT_EQ(run.status, c.status) << c.playlist;
        EXPECT_EQ(test::listFolder(dest.path()), (std::vector<std::string>{"a.mp3", "b.mp3"})) << c.playlist;
        EXPECT_EQ(test::readFile(dest / "b.mp3"), test::readFile(data + "/music/sub/b.mp3")) << c.playlist;
    }
}

// Each case expects status 2, its reason on standard error and nothing on standard output, not
// even a summary.
TEST(cli_test, RunsThatCantStartExplainThemselves) {
    test::TempDir dir;
    test::writeFile(dir / "list.txt", "a.mp3\n");
    test::writeFile(dir / "file", "");
    test::writeFile(dir / "huge.pls", "");
    // One byte more than 1 GiB (1073741824 + 1), the smallest size that is over the limit named in
    // the message.
    ASSERT_EQ(::truncate((dir / "huge.pls").c_str(), (off_t{1} << 30) + 1), 0); // sparse: takes no room
    // Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody
    // does here: a program that didn't check the file type first would hang.
    ASSERT_EQ(::mkfifo((dir / "pipe.pls").c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // In the expected texts "/" binds tighter than "+", so the path is joined first, with the rest
    // of the message as part of its last component.
    for (const auto& c : {
             Case{{dir / "missing.pls", dir.path()},
                  "carrytune-cli: no such playlist: " + dir / "missing.pls\n"},
             Case{{dir / "list.txt", dir.path()},
                  "carrytune-cli: not a playlist of a kind carrytune reads (.pls, .wpl, .m3u, .m3u8, "
                  ".xspf): " +
                      dir / "list.txt\n"},
             Case{{dir / "huge.pls", dir.path()},
                  "carrytune-cli: cannot read playlist: " +
                      dir / "huge.pls: Too large to be a playlist (over 1 GiB)\n"},
             Case{{dir / "pipe.pls", dir.path()},
                  "carrytune-cli: cannot read playlist: " + dir / "pipe.pls: Not a regular file\n"},
             Case{{data + "/party.pls", dir / "file"},
                  "carrytune-cli: destination is not a folder: " + dir / "file\n"},
             Case{{data + "/party.pls", dir / "none"},
                  "carrytune-cli: destination is not a folder: " + dir / "none\n"},
         }) {
        const auto run = runCli(c.args);
        EXPECT_EQ(run.status, 2) << c.err;
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
    // The folder holds just what the test put there: the missing destination "none" was not
    // created, and nothing was copied in.
    EXPECT_EQ(test::listFolder(dir.path()),
              (std::vector<std::string>{"file", "huge.pls", "list.txt", "pipe.pls"}));
}

TEST(cli_test, HelpVersionAndWrongUsage) {
    const auto help = runCli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: carrytune-cli [OPTION]... PLAYLIST... DESTINATION"), std::string::npos);
    EXPECT_NE(help.out.find("PLS (.pls), WPL (.wpl), M3U (.m3u, .m3u8) or XSPF (.xspf)"), std::string::npos);

    const auto version = runCli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "carrytune-cli 1.0.0\n");

    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"only-one"}, {"--bogus", "x"}, {"--write-playlist=pls", "a", "b"}}) {
        const auto run = runCli(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("Usage:"), std::string::npos);
    }
}

TEST(cli_test, StoppedWithCtrlCItPrintsTheSummarySoFarAndExits130) {
    test::TempDir dest;
    const auto run = runCli({data + "/party.pls", dest.path()}, /*stopFirst=*/true);
    EXPECT_EQ(run.status, 130);
    // A total of 3 shows that the playlist was read to its end before the stop took effect. No
    // entry was tried after that: the missing one has no "Err:" line.
    EXPECT_EQ(run.out, "Всего 0 файлов из 3\nStopped before the end of the playlist.\n");
    EXPECT_TRUE(test::listFolder(dest.path()).empty());
}

// Ctrl-C during the reading of a huge playlist ends the run then, not once the whole list is read.
TEST(cli_test, StoppedWithCtrlCWhileAHugePlaylistIsReadItExits130) {
    test::TempDir dir;
    std::string text = "#EXTM3U\n";
    for (int i = 0; i < 200'000; ++i) {
        text += "music/track " + std::to_string(i) + ".mp3\n";
    }
    test::writeFile(dir / "huge.m3u", text);
    test::makeFolders(dir / "dest");
    const auto run = runCli({dir / "huge.m3u", dir / "dest"}, /*stopFirst=*/true);
    EXPECT_EQ(run.status, 130);
    // Unlike the three-entry list above, this one is given up while being read, so its total is 0
    // too. A total of 200000 would mean that the stop was noticed only after the reading.
    EXPECT_EQ(run.out, "Всего 0 файлов из 0\nStopped before the end of the playlist.\n");
    EXPECT_TRUE(test::listFolder(dir / "dest").empty());
}

// A log nobody can read is no log: writing it to a full disk used to end with status 0 and nothing said.
TEST(cli_test, ALogThatCantBeWrittenIsReportedAndEndsWithStatus3) {
    test::TempDir dest;
    // Each write to /dev/full fails with "No space left on device". This playlist has no missing
    // entry and would otherwise end with 0, so status 3 comes from the log alone.
    const auto run = runCli({data + "/party.wpl", dest.path()}, false, "/dev/full");
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, "carrytune-cli: cannot write the log to standard output: No space left on device\n");
    // The copying itself doesn't depend on the log: both files arrive even though no line of it
    // could be written.
    EXPECT_EQ(test::listFolder(dest.path()), (std::vector<std::string>{"a.mp3", "b.mp3"}));
}

// A reader that stops reading (`carrytune-cli ... | head -c 10`) is a log that can't be written, as a full
// disk is: the copies go on to the end, and the run ends with status 3. SIGPIPE used to kill it midway.
TEST(cli_test, ALogReaderThatGoesAwayEndsWithStatus3AfterEveryCopy) {
    test::TempDir dir;
    // Far more log than a pipe holds, with copies among and after it: some lines are written after the
    // reader has gone, and copies are still to be made then.
    std::string text = "#EXTM3U\n";
    for (int i = 0; i < 300; ++i) {
        const std::string name = "song" + std::to_string(i) + ".mp3";
        test::writeFile(dir / ("music/" + name), test::noiseBytes(2000, static_cast<unsigned>(i)));
        for (int k = 0; k < 10; ++k) {
            text += "music/missing-" + std::to_string(i) + "-" + std::to_string(k) + "-" +
                    std::string(40, 'x') + ".mp3\n";
        }
        text += "music/" + name + "\n";
    }
    test::writeFile(dir / "list.m3u", text);
    test::makeFolders(dir / "dest");
    const auto run =
        test::runProcess({"/bin/bash", "-c",
                          "'" CARRYTUNE_CLI "' \"$0\" \"$1\" | head -c 10 >/dev/null; exit ${PIPESTATUS[0]}",
                          dir / "list.m3u", dir / "dest"});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(run.err, "carrytune-cli: cannot write the log to standard output: Broken pipe\n");
    EXPECT_EQ(test::listFolder(dir / "dest").size(), 300u);
    EXPECT_TRUE(test::readFile(dir / "dest/song299.mp3") == test::readFile(dir / "music/song299.mp3"));
}
