// The playlist a run writes into its destination: what it lists, read back by our readers and resolved
// from the destination as the copies; when it replaces a file of its name and when it leaves one alone; and
// what a stopped run leaves.

#include "fs/unique_fd.h"
#include "lookup/entryresolver.h"
#include "playlist/playlistfile.h"
#include "playlist/playlistkind.h"
#include "run/copyrun.h"
#include "tempdir.h"
#include "testmount.h"
#include "tracks.h"

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace carrytune;
using test::Track;
using Lines = std::vector<std::string>;

namespace {

constexpr std::nullopt_t none = std::nullopt;

std::string summaryLine(std::size_t found, std::size_t entries) {
    return "Всего " + std::to_string(found) + " файлов из " + std::to_string(entries);
}

struct Run {
    Lines log;
    Expected<RunReport> outcome;
};

Run runWith(const std::string& playlist, const std::string& destination, const RunOptions& options,
            CopyRunHooks hooks = {}) {
    Run run;
    hooks.log = [&run](std::string_view line) { run.log.emplace_back(line); };
    run.outcome = runCopy(playlist, destination, hooks, options);
    EXPECT_TRUE(run.outcome) << run.outcome.error().text;
    return run;
}

RunOptions writing(PlaylistWriting how, bool safeNames = false, bool number = false) {
    RunOptions options;
    options.writePlaylist = how;
    options.safeNames = safeNames;
    options.number = number;
    return options;
}

// The source playlist of each kind, spelled out by hand: a.mp3 (title "Song A", 61 s), missing.mp3, b.mp3
// without details, a.mp3 again.
struct SourceCase {
    const char* name;
    const char* file;
    std::string text;
};

const SourceCase sources[] = {
    {"Pls", "party.pls",
     "[playlist]\nFile1=a.mp3\nTitle1=Song A\nLength1=61\nFile2=missing.mp3\nFile3=b.mp3\nFile4=a.mp3\n"
     "Title4=Song A\nLength4=61\nNumberOfEntries=4\nVersion=2\n"},
    {"M3u", "party.m3u", "#EXTM3U\n#EXTINF:61,Song A\na.mp3\nmissing.mp3\nb.mp3\n#EXTINF:61,Song A\na.mp3\n"},
    {"Xspf", "party.xspf",
     "<?xml version=\"1.0\"?><playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\"><trackList>"
     "<track><location>a.mp3</location><title>Song A</title><duration>61000</duration></track>"
     "<track><location>missing.mp3</location></track><track><location>b.mp3</location></track>"
     "<track><location>a.mp3</location><title>Song A</title><duration>61000</duration></track>"
     "</trackList></playlist>"},
    {"Wpl", "party.wpl",
     "<?wpl version=\"1.0\"?><smil><body><seq>"
     "<media src=\"a.mp3\" trackTitle=\"Song A\" duration=\"61000\"/><media src=\"missing.mp3\"/>"
     "<media src=\"b.mp3\"/><media src=\"a.mp3\" trackTitle=\"Song A\" duration=\"61000\"/>"
     "</seq></body></smil>"},
};

// The written playlist at path read back by the reader of its kind, each entry resolved from its folder:
// the tracks it lists, with each entry replaced by the content of the file it resolves to.
std::vector<Track> readBack(const std::string& folder, const std::string& name) {
    const PlaylistKind* kind = playlistKindOf(name);
    const auto read = readPlaylistFile(folder + "/" + name, kind->parseWithDetails);
    EXPECT_TRUE(read) << read.error().text;
    if (!read) {
        return {};
    }
    const UniqueFd dir(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    EntryResolver resolver(dir.get(), kind->spelling);
    std::vector<Track> tracks = test::tracksOf(*read);
    for (Track& t : tracks) {
        const auto path = resolver.resolve(t.entry);
        t.entry = path ? "-> " + test::readFile(folder + "/" + *path) : "unresolved " + t.entry;
    }
    return tracks;
}

struct Fixture {
    test::TempDir root;
    std::string music = root / "music";
    std::string dest = root / "dest";
    Fixture() {
        test::writeFile(music + "/a.mp3", "a");
        test::writeFile(music + "/b.mp3", "b");
        test::makeFolders(dest);
    }
};

class EachSourceKind : public ::testing::TestWithParam<SourceCase> {};

} // namespace

// In the source's order, the entries whose file is there, by their names in the destination, the entry
// named twice twice, the missing one left out; titles and durations carried over. Written as M3U8 and in
// the source's own kind, each read back by our reader and resolved from the destination to the copies.
TEST_P(EachSourceKind, TheWrittenPlaylistListsWhatIsThereAndReadsBack) {
    const SourceCase& c = GetParam();
    Fixture f;
    test::writeFile(f.music + "/" + c.file, c.text);
    const std::string stem = std::string(c.file).substr(0, std::string(c.file).find('.'));
    const std::vector<Track> expected{
        {"-> a", "Song A", 61'000}, {"-> b", "", none}, {"-> a", "Song A", 61'000}};
    for (const auto how : {PlaylistWriting::M3u8, PlaylistWriting::Same}) {
        const auto run = runWith(f.music + "/" + c.file, f.dest, writing(how));
        EXPECT_EQ(run.log, (Lines{"Err: missing.mp3", summaryLine(3, 4)}));
        const std::string written = how == PlaylistWriting::Same ? c.file : stem + ".m3u8";
        EXPECT_EQ(readBack(f.dest, written), expected) << written;
    }
    Lines names{"a.mp3", "b.mp3", std::string(c.file), stem + ".m3u8"};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(test::listFolder(f.dest), names);
}

INSTANTIATE_TEST_SUITE_P(playlistwriting_test, EachSourceKind, ::testing::ValuesIn(sources),
                         test::CaseName());

// A file of the written playlist's name: one this program wrote is replaced, anything else (a playlist of
// someone else's, a folder) is left as it is with one "Err: " line, and the copies are made all the same.
TEST(playlistwriting_test, ReplacesItsOwnPlaylistAndLeavesAnythingElse) {
    struct Case {
        const char* name;
        std::string before; // "": nothing there; "/": a folder
        bool replaced;
    };
    const std::string mine = "#EXTM3U\n# Written by Carrytune, which replaces this file when it copies the "
                             "playlist again\nold.mp3\n";
    for (const auto& c :
         {Case{"nothing there", "", true}, Case{"ours", mine, true},
          Case{"someone else's", "#EXTM3U\nmine.mp3\n", false},
          Case{"ours further down", "#EXTM3U\n\n\n\n\n" + mine, false}, Case{"a folder", "/", false}}) {
        Fixture f;
        test::writeFile(f.music + "/party.m3u", "a.mp3\n");
        const std::string path = f.dest + "/party.m3u8";
        if (c.before == "/") {
            test::makeFolders(path);
        } else if (!c.before.empty()) {
            test::writeFile(path, c.before);
        }
        const auto run = runWith(f.music + "/party.m3u", f.dest, writing(PlaylistWriting::M3u8));
        EXPECT_EQ(test::readFile(f.dest + "/a.mp3"), "a") << c.name;
        if (c.replaced) {
            EXPECT_EQ(run.log, Lines{summaryLine(1, 1)}) << c.name;
            EXPECT_EQ(readBack(f.dest, "party.m3u8"), (std::vector<Track>{{"-> a", "", none}})) << c.name;
            EXPECT_EQ(run.outcome->errors, 0u);
        } else {
            EXPECT_EQ(run.log, (Lines{"Err: party.m3u8 (the playlist was not written: a file of that name is "
                                      "there that carrytune did not write; it is left as it is)",
                                      summaryLine(1, 1)}))
                << c.name;
            EXPECT_EQ(c.before == "/" ? "" : test::readFile(path), c.before == "/" ? "" : c.before) << c.name;
            EXPECT_EQ(run.outcome->errors, 1u);
        }
        // No temporary file is left behind either way.
        EXPECT_EQ(test::listFolder(f.dest), (Lines{"a.mp3", "party.m3u8"})) << c.name;
    }
}

// A run stopped before its end writes no playlist, so none can name a file that is not there: a playlist
// of ours from an earlier run is left as it was (its files are all still there: runs never remove any).
TEST(playlistwriting_test, AStoppedRunWritesNoPlaylist) {
    for (const bool earlier : {false, true}) {
        Fixture f;
        test::writeFile(f.music + "/party.m3u", "a.mp3\nb.mp3\n");
        const std::string path = f.dest + "/party.m3u8";
        if (earlier) {
            runWith(f.music + "/party.m3u", f.dest, writing(PlaylistWriting::M3u8));
            test::writeFile(f.music + "/c.mp3", "c");
            test::writeFile(f.music + "/party.m3u", "a.mp3\nc.mp3\nb.mp3\n");
        }
        const std::string before = earlier ? test::readFile(path) : "";
        bool stop = false;
        CopyRunHooks hooks;
        hooks.afterEntry = [&] { stop = true; };
        hooks.stopRequested = [&] { return stop; };
        const auto run = runWith(f.music + "/party.m3u", f.dest, writing(PlaylistWriting::M3u8), hooks);
        EXPECT_EQ(run.outcome->ending, RunReport::Ending::Stopped);
        EXPECT_EQ(test::listFolder(f.dest),
                  earlier ? (Lines{"a.mp3", "b.mp3", "party.m3u8"}) : Lines{"a.mp3"});
        EXPECT_EQ(earlier ? test::readFile(path) : "", before);
    }
}

// On a stick: the written playlist, read back from a real exFAT file system, resolves to the copies under
// the names the stick took (cleaned and numbered), with the stick's own case-blind lookup. The two names
// that differ only in case are apart by their numbers.
TEST(playlistwriting_test, TheWrittenPlaylistResolvesOnExfat) {
    auto exfat = test::TestMount::exfat(8 << 20);
    if (!exfat.available()) {
        GTEST_SKIP() << exfat.why();
    }
    Fixture f;
    test::writeFile(f.music + "/What? Now.mp3", "what");
    test::writeFile(f.music + "/what_ now.mp3", "other");
    test::writeFile(f.music + "/party.pls",
                    "[playlist]\nFile1=What? Now.mp3\nTitle1=What?\nFile2=what_ now.mp3\nFile3=b.mp3\n"
                    "Length3=3\nNumberOfEntries=3\n");
    for (const auto how : {PlaylistWriting::M3u8, PlaylistWriting::Same}) {
        const auto run = runWith(f.music + "/party.pls", exfat.path(), writing(how, true, true));
        EXPECT_EQ(run.log, Lines{summaryLine(3, 3)});
        EXPECT_EQ(
            readBack(exfat.path(), how == PlaylistWriting::Same ? "party.pls" : "party.m3u8"),
            (std::vector<Track>{{"-> what", "What?", none}, {"-> other", "", none}, {"-> b", "", 3000}}));
    }
    EXPECT_EQ(test::listFolder(exfat.path()),
              (Lines{"01 - What_ Now.mp3", "02 - what_ now.mp3", "03 - b.mp3", "party.m3u8", "party.pls"}));
}
