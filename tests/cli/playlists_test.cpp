// carrytune-cli with several playlists in one run, as a real program: each playlist's block of lines with its
// own summary, the exit status the worst of theirs, a file two playlists share copied once per folder.

#include "process.h"
#include "tempdir.h"

#include <gtest/gtest.h>

using namespace carrytune;
using Lines = std::vector<std::string>;

namespace {

std::string summaryLine(std::size_t found, std::size_t entries) {
    return "Всего " + std::to_string(found) + " файлов из " + std::to_string(entries);
}

test::ProcessOutcome runCli(std::vector<std::string> args) {
    args.insert(args.begin(), CARRYTUNE_CLI);
    return test::runProcess(args);
}

// The entries of a written M3U8, read plainly: every line that is not a comment or directive.
Lines m3uEntries(const std::string& path) {
    Lines entries;
    const std::string text = test::readFile(path);
    for (std::size_t at = 0; at < text.size();) {
        const auto end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line[0] != '#') {
            entries.push_back(line);
        }
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return entries;
}

// Music with a file two playlists share (b.mp3), and two different files both named x.mp3.
struct Fixture {
    test::TempDir root;
    std::string dest = root / "dest";
    std::string party = root / "party.m3u";
    std::string road = root / "road.pls";
    Fixture() {
        for (const char* file : {"a.mp3", "b.mp3", "c.mp3", "one/x.mp3", "two/x.mp3"}) {
            test::writeFile(root / ("music/" + std::string(file)), file);
        }
        test::writeFile(party, "music/a.mp3\nmusic/b.mp3\nmusic/one/x.mp3\n");
        test::writeFile(road, "[playlist]\nFile1=music/b.mp3\nFile2=music/c.mp3\nFile3=music/two/x.mp3\n"
                              "NumberOfEntries=3\n");
        test::makeFolders(dest);
    }
};

} // namespace

// Without --folder-per-playlist the shared file is copied once and both written playlists name it; the other
// playlist's different x.mp3 can't take the name and is reported. With it, each playlist's folder holds each
// of its files, and its playlist beside them.
TEST(playlists_test, TwoPlaylistsSharingAFile) {
    struct Case {
        const char* name;
        bool folders;
        Lines out;
        int status;
        Lines files;
    };
    for (const auto& c : {
             Case{"one folder",
                  false,
                  {summaryLine(3, 3),
                   "Err: music/two/x.mp3 (name taken by the file of an earlier entry: music/one/x.mp3)",
                   summaryLine(2, 3)},
                  1,
                  {"a.mp3", "b.mp3", "c.mp3", "party.m3u8", "road.m3u8", "x.mp3"}},
             Case{"a folder per playlist",
                  true,
                  {summaryLine(3, 3), summaryLine(3, 3)},
                  0,
                  {"party", "party/a.mp3", "party/b.mp3", "party/party.m3u8", "party/x.mp3", "road",
                   "road/b.mp3", "road/c.mp3", "road/road.m3u8", "road/x.mp3"}},
         }) {
        Fixture f;
        std::vector<std::string> args{"--write-playlist", f.party, f.road, f.dest};
        if (c.folders) {
            args.insert(args.begin(), "--folder-per-playlist");
        }
        const auto run = runCli(args);
        std::string out;
        for (const auto& line : c.out) {
            out += line + "\n";
        }
        EXPECT_EQ(run.out, out) << c.name;
        EXPECT_EQ(run.err, "") << c.name;
        EXPECT_EQ(run.status, c.status) << c.name;
        Lines files;
        for (const auto& name : test::listFolder(f.dest)) {
            files.push_back(name);
            if (c.folders) {
                for (const auto& inner : test::listFolder(f.dest + "/" + name)) {
                    files.push_back(name + "/" + inner);
                }
            }
        }
        EXPECT_EQ(files, c.files) << c.name;
        const std::string in = c.folders ? "/road" : "";
        EXPECT_EQ(test::readFile(f.dest + in + "/b.mp3"), "b.mp3") << c.name;
        EXPECT_EQ(test::readFile(f.dest + in + "/x.mp3"), c.folders ? "two/x.mp3" : "one/x.mp3") << c.name;
        EXPECT_EQ(m3uEntries(f.dest + (c.folders ? "/party" : "") + "/party.m3u8"),
                  (Lines{"a.mp3", "b.mp3", "x.mp3"}))
            << c.name;
        EXPECT_EQ(m3uEntries(f.dest + in + "/road.m3u8"),
                  c.folders ? (Lines{"b.mp3", "c.mp3", "x.mp3"}) : (Lines{"b.mp3", "c.mp3"}))
            << c.name;
    }
}

// A playlist that can't start says why on standard error and the others run; the exit status is the worst
// of the playlists': 2 over 1 over 0. It leaves no folder behind with --folder-per-playlist.
TEST(playlists_test, TheExitStatusIsTheWorstOfThePlaylists) {
    Fixture f;
    test::writeFile(f.root / "gaps.m3u", "music/a.mp3\nmusic/none.mp3\n");
    struct Case {
        Lines playlists;
        int status;
    };
    for (const auto& c : {Case{{f.party}, 0}, Case{{f.party, f.root / "gaps.m3u"}, 1},
                          Case{{f.root / "gaps.m3u", f.root / "none.pls", f.party}, 2}}) {
        test::TempDir dest;
        auto args = c.playlists;
        args.insert(args.begin(), "--folder-per-playlist");
        args.push_back(dest.path());
        const auto run = runCli(args);
        EXPECT_EQ(run.status, c.status) << c.playlists.size();
        if (c.status == 2) {
            EXPECT_EQ(run.err, "carrytune-cli: no such playlist: " + f.root / "none.pls\n");
            EXPECT_EQ(run.out, "Err: music/none.mp3\n" + summaryLine(1, 2) + "\n" + summaryLine(3, 3) + "\n");
            EXPECT_EQ(test::listFolder(dest.path()), (Lines{"gaps", "party"}));
        }
    }
}
