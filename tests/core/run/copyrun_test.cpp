#include "copy/writebehind.h"
#include "lookup/destinationfolder.h"
#include "run/copyrun.h"
#include "syscall_seam.h"
#include "tempdir.h"
#include "testmount.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <thread>
#include <unistd.h>

using namespace carrytune;
using Ending = RunReport::Ending;
using Lines = std::vector<std::string>;

namespace {

// The closing line, as the user reads it.
std::string summaryLine(std::size_t found, std::size_t entries) {
    return "Всего " + std::to_string(found) + " файлов из " + std::to_string(entries);
}
const std::string stoppedLine = "Stopped before the end of the playlist.";

// A run with its log collected.
struct Run {
    Lines log;
    Expected<RunReport> outcome;
    // How the run went; a run that could not start fails the test.
    const RunReport& result() const {
        static const RunReport none{};
        EXPECT_TRUE(outcome.has_value()) << outcome.error().text;
        return outcome ? *outcome : none;
    }
};

Run runInto(const std::string& playlist, const std::string& destination, CopyRunHooks hooks = {}) {
    Run run;
    hooks.log = [&run](std::string_view line) { run.log.emplace_back(line); };
    run.outcome = runCopy(playlist, destination, hooks);
    return run;
}

// Changes the working directory for as long as it lives.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::string& path)
        : m_previous(std::unique_ptr<char, void (*)(void*)>(::get_current_dir_name(), std::free).get()) {
        m_changed = ::chdir(path.c_str()) == 0;
    }
    ~WorkingDirectory() {
        if (m_changed) {
            EXPECT_EQ(::chdir(m_previous.c_str()), 0);
        }
    }
    bool changed() const { return m_changed; }

private:
    std::string m_previous;
    bool m_changed = false;
};

std::string pls(const Lines& entries) {
    std::string text = "[playlist]\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        text += "File" + std::to_string(i + 1) + "=" + entries[i] + "\n";
    }
    return text + "NumberOfEntries=" + std::to_string(entries.size()) + "\n";
}

std::string wpl(const Lines& entries) {
    std::string text = "<?wpl version=\"1.0\"?>\r\n<smil><body><seq>\r\n";
    for (const auto& entry : entries) {
        text += "<media src=\"" + entry + "\" tid=\"{x}\"/>\r\n";
    }
    return text + "</seq></body></smil>\r\n";
}

// A music folder with a few files, a playlist beside it, and an empty destination.
struct Fixture {
    test::TempDir root;
    std::string music = root / "music";
    std::string dest = root / "dest";
    Fixture() {
        test::writeFile(music + "/a.mp3", test::noiseBytes(5000, 1));
        test::writeFile(music + "/b.mp3", test::noiseBytes(70'000, 2));
        test::writeFile(music + "/sub/c.ogg", test::noiseBytes(10, 3));
        test::setModificationTime(music + "/a.mp3", 1'111'111'111, 0);
        test::makeFolders(dest);
    }
    std::string playlist(const std::string& name, const std::string& text) {
        test::writeFile(music + "/" + name, text);
        return music + "/" + name;
    }
};

} // namespace

TEST(copyrun_test, CopiesFoundEntriesAndLogsMissingOnesInOrder) {
    Fixture f;
    const auto playlist = f.playlist("list.pls", pls({f.music + "/a.mp3", "/nowhere/x.mp3", "sub/c.ogg",
                                                      f.music + "/b.mp3", f.music + "/sub", "missing.mp3"}));
    const auto run = runInto(playlist, f.dest);

    EXPECT_EQ(run.log, (Lines{"Err: /nowhere/x.mp3", "Err: " + f.music + "/sub", "Err: missing.mp3",
                              summaryLine(3, 6)}));
    EXPECT_EQ(run.result().ending, Ending::Finished);
    EXPECT_EQ(run.result().found, 3u);
    EXPECT_EQ(run.result().errors, 3u);
    EXPECT_EQ(test::listFolder(f.dest), (Lines{"a.mp3", "b.mp3", "c.ogg"}));
    for (const auto& name : {"a.mp3", "b.mp3"}) {
        EXPECT_EQ(test::readFile(f.dest + "/" + name), test::readFile(f.music + "/" + name)) << name;
    }
    EXPECT_EQ(test::readFile(f.dest + "/c.ogg"), test::readFile(f.music + "/sub/c.ogg"));
    struct stat st {};
    ASSERT_EQ(::stat((f.dest + "/a.mp3").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1'111'111'111);
}

// Counting: a file of an entry's name counts as its copy only when it is one (same size and modification
// time); a different file of that name is reported and left as it is. Duplicates count twice, and a second
// run over the same list reports the same numbers while copying nothing.
TEST(copyrun_test, CountsOnlyCopiesThatAreThereAlreadyAndLeavesOthersUntouched) {
    Fixture f;
    test::writeFile(f.dest + "/a.mp3", "mine");
    test::writeFile(f.dest + "/sub.ogg", test::readFile(f.music + "/sub/c.ogg")); // same bytes, other time
    test::writeFile(f.music + "/sub.ogg", test::readFile(f.music + "/sub/c.ogg"));
    test::setModificationTime(f.music + "/sub.ogg", 1'200'000'000, 0);
    test::setModificationTime(f.dest + "/sub.ogg", 1'200'000'000, 0);
    const auto playlist = f.playlist(
        "list.wpl", wpl({f.music + "/a.mp3", f.music + "/b.mp3", f.music + "/b.mp3", f.music + "/sub.ogg"}));

    const auto first = runInto(playlist, f.dest);
    EXPECT_EQ(first.log,
              (Lines{"Err: " + f.music + "/a.mp3 (a different file of this name is in the destination)",
                     summaryLine(3, 4)}));
    EXPECT_EQ(first.result().errors, 1u);
    EXPECT_EQ(test::readFile(f.dest + "/a.mp3"), "mine");
    EXPECT_EQ(test::readFile(f.dest + "/b.mp3"), test::readFile(f.music + "/b.mp3"));

    const auto second = runInto(playlist, f.dest);
    EXPECT_EQ(second.log, first.log);
    EXPECT_EQ(test::listFolder(f.dest), (Lines{"a.mp3", "b.mp3", "sub.ogg"}));
}

TEST(copyrun_test, DestinationEqualToTheSourcesFolderCopiesNothing) {
    Fixture f;
    const auto playlist = f.playlist("list.pls", pls({"a.mp3", f.music + "/b.mp3", "gone.mp3"}));
    const auto before = test::listFolder(f.music);
    const auto run = runInto(playlist, f.music);
    EXPECT_EQ(run.log, (Lines{"Err: gone.mp3", summaryLine(2, 3)}));
    EXPECT_EQ(test::listFolder(f.music), before);
}

// Relative entries mean the playlist's folder, wherever the process's working directory is; the log shows
// them as written.
TEST(copyrun_test, RelativeEntriesAreTakenFromThePlaylistsFolder) {
    Fixture f;
    test::writeFile(f.root / "elsewhere/a.mp3", "decoy");
    const auto playlist =
        f.playlist("list.pls", pls({"a.mp3", "./sub/c.ogg", "../music/b.mp3", "x/../none.mp3"}));
    const auto run = [&] {
        const WorkingDirectory elsewhere(f.root / "elsewhere");
        EXPECT_TRUE(elsewhere.changed());
        return runInto(playlist, f.dest);
    }();

    EXPECT_EQ(run.log, (Lines{"Err: x/../none.mp3", summaryLine(3, 4)}));
    EXPECT_EQ(test::readFile(f.dest + "/a.mp3"), test::readFile(f.music + "/a.mp3"));
    EXPECT_EQ(test::listFolder(f.dest), (Lines{"a.mp3", "b.mp3", "c.ogg"}));
}

// Entries written on Windows or as URLs name the file a user keeps at that place; the log shows each entry as
// the playlist wrote it, and the copy takes the file's own name.
TEST(copyrun_test, FindsTheFileEachSpellingOfAnEntryMeans) {
    Fixture f;
    test::writeFile(f.music + "/Album One/d e.mp3", test::noiseBytes(20, 7));
    test::writeFile(f.root / "Downloads/f.mp3", test::noiseBytes(30, 8));
    const auto entries = Lines{"sub\\c.ogg",
                               "..\\Downloads\\f.mp3",
                               "file://" + f.music + "/Album%20One/d%20e.mp3",
                               "FILE://localhost" + f.music + "/b.mp3",
                               "C:\\music\\a.mp3",
                               "\\\\server\\music\\a.mp3",
                               "http://server/music/a.mp3",
                               "file://server" + f.music + "/a.mp3",
                               "Album%20One/d%20e.mp3"}; // no escapes in PLS and WPL
    for (const auto& playlist :
         {f.playlist("list.pls", pls(entries)), f.playlist("list.wpl", wpl(entries))}) {
        test::removeTree(f.dest);
        test::makeFolders(f.dest);
        const auto run = runInto(playlist, f.dest);
        // the drive and share entries name music/a.mp3 by their paths below the drive or share, found from
        // the playlist's folder up
        EXPECT_EQ(run.log,
                  (Lines{"Err: http://server/music/a.mp3", "Err: Album%20One/d%20e.mp3", summaryLine(7, 9)}))
            << playlist;
        EXPECT_EQ(test::listFolder(f.dest), (Lines{"a.mp3", "b.mp3", "c.ogg", "d e.mp3", "f.mp3"}))
            << playlist;
        EXPECT_EQ(test::readFile(f.dest + "/a.mp3"), test::readFile(f.music + "/a.mp3"));
        EXPECT_EQ(test::readFile(f.dest + "/d e.mp3"), test::readFile(f.music + "/Album One/d e.mp3"));
        EXPECT_EQ(test::readFile(f.dest + "/f.mp3"), test::readFile(f.root / "Downloads/f.mp3"));
    }
}

// A playlist in a code page copies the files its entries name in UTF-8, and the log shows its entries in
// UTF-8 too: an "Err: " line of mojibake helps nobody.
TEST(copyrun_test, ReadsAPlaylistInACodePageAndLogsItsEntriesInUtf8) {
    Fixture f;
    test::writeFile(f.music + "/Музыка/Кино.mp3", test::noiseBytes(300, 4));
    test::writeFile(f.music + "/Другое/Кино.mp3", "another file of that name");
    // Музыка\Кино.mp3, Музыка\Нет.mp3, Другое\Кино.mp3 in CP1251
    const std::string m3u = "#EXTM3U\r\n\xCC\xF3\xE7\xFB\xEA\xE0\\\xCA\xE8\xED\xEE.mp3\r\n"
                            "\xCC\xF3\xE7\xFB\xEA\xE0\\\xCD\xE5\xF2.mp3\r\n"
                            "\xC4\xF0\xF3\xE3\xEE\xE5\\\xCA\xE8\xED\xEE.mp3\r\n";
    const auto run = runInto(f.playlist("list.m3u", m3u), f.dest);
    EXPECT_EQ(run.log,
              (Lines{"Err: Музыка\\Нет.mp3",
                     "Err: Другое\\Кино.mp3 (name taken by the file of an earlier entry: Музыка\\Кино.mp3)",
                     summaryLine(1, 3)}));
    EXPECT_EQ(test::listFolder(f.dest), (Lines{"Кино.mp3"}));
    EXPECT_EQ(test::readFile(f.dest + "/Кино.mp3"), test::readFile(f.music + "/Музыка/Кино.mp3"));
}

// One file named in several ways is found each time and copied once; a different file whose name an earlier
// entry took is not counted, and the log says which entry took it. A file there before the run counts only
// when it is the entry's copy; a rerun gives the same count (its own copies are now there before it).
TEST(copyrun_test, OneNameHoldsOneFile) {
    Fixture f;
    test::writeFile(f.music + "/other/b.mp3", "same name, other file");
    test::writeFile(f.music + "/other/a.mp3", "same name as a file there before the run");
    // there before the run, and looking exactly like the copy of a.mp3 will: still not this run's
    test::writeFile(f.dest + "/old.mp3", test::readFile(f.music + "/a.mp3"));
    test::setModificationTime(f.dest + "/old.mp3", 1'111'111'111, 0);
    ASSERT_EQ(::chmod((f.dest + "/old.mp3").c_str(), 0644), 0);
    ASSERT_EQ(::chmod((f.music + "/a.mp3").c_str(), 0644), 0);
    test::writeFile(f.music + "/other/old.mp3", "another file");
    test::writeFile(f.dest + "/c.ogg", "there before");
    const auto playlist = f.playlist(
        "list.pls", pls({"b.mp3", f.music + "/b.mp3", "sub/../b.mp3", "file://" + f.music + "/b.mp3",
                         "other/b.mp3", "a.mp3", "other/old.mp3", "sub/c.ogg", "other\\b.mp3"}));
    const std::string taken = " (name taken by the file of an earlier entry: b.mp3)";

    const auto first = runInto(playlist, f.dest);
    const std::string different = " (a different file of this name is in the destination)";
    EXPECT_EQ(first.log,
              (Lines{"Err: other/b.mp3" + taken, "Err: other/old.mp3" + different,
                     "Err: sub/c.ogg" + different, "Err: other\\b.mp3" + taken, summaryLine(5, 9)}));
    EXPECT_EQ(first.result().errors, 4u);
    EXPECT_EQ(test::listFolder(f.dest), (Lines{"a.mp3", "b.mp3", "c.ogg", "old.mp3"}));
    EXPECT_EQ(test::readFile(f.dest + "/b.mp3"), test::readFile(f.music + "/b.mp3"));
    EXPECT_EQ(test::readFile(f.dest + "/c.ogg"), "there before");

    // On a second run b.mp3 was there before it: the same entries are found, nothing is overwritten.
    const auto second = runInto(playlist, f.dest);
    EXPECT_EQ(second.log,
              (Lines{"Err: other/b.mp3" + different, "Err: other/old.mp3" + different,
                     "Err: sub/c.ogg" + different, "Err: other\\b.mp3" + different, summaryLine(5, 9)}));
    EXPECT_EQ(test::readFile(f.dest + "/b.mp3"), test::readFile(f.music + "/b.mp3"));
}

// A path can't hold a NUL byte: an entry holding one names no file, rather than the file its first part names
// copied under the name its last part gives.
TEST(copyrun_test, AnEntryHoldingANulByteNamesNoFile) {
    Fixture f;
    const std::string withNul = std::string("b.mp3") + '\0' + "/a.mp3";
    const auto playlist = f.playlist("list.pls", pls({withNul, "a.mp3"}));
    const auto run = runInto(playlist, f.dest);
    EXPECT_EQ(run.log, (Lines{"Err: b.mp3\\x00/a.mp3", summaryLine(1, 2)}));
    EXPECT_EQ(test::listFolder(f.dest), Lines{"a.mp3"});
    EXPECT_TRUE(test::readFile(f.dest + "/a.mp3") == test::readFile(f.music + "/a.mp3"))
        << "not a.mp3's bytes";
}

// No path is longer than a few KiB: an entry longer than that (a file that is no playlist, one line of
// 1 GiB) is an error that shows the entry's beginning, not a line as long as the entry. A long entry that may
// still be a path is looked up and shown whole.
TEST(copyrun_test, AnEntryLongerThanAnyPathIsShownByItsBeginning) {
    Fixture f;
    const std::string huge = "Ж" + std::string(63, 'x') + std::string(200'000, 'y') + ".mp3";
    const std::string long4k = std::string(4000, 'z') + ".mp3";
    const auto playlist = f.playlist("list.m3u", huge + "\n" + long4k + "\na.mp3\n");
    const auto run = runInto(playlist, f.dest);
    EXPECT_EQ(run.log, (Lines{"Err: Ж" + std::string(62, 'x') + "… (longer than any path)", "Err: " + long4k,
                              summaryLine(1, 3)}));
    EXPECT_EQ(run.result().errors, 2u);
}

// A playlist can't forge log lines: control characters in an entry are shown escaped, so one entry is one
// line in every kind of log line.
TEST(copyrun_test, ControlCharactersInAnEntryAreShownEscaped) {
    Fixture f;
    test::writeFile(f.music + "/taken\ttab.mp3", "x");
    test::makeFolders(f.dest + "/taken\ttab.mp3"); // the copy fails: a folder holds the name
    test::writeFile(f.music + "/odd\x01/b.mp3", "another file named b.mp3");
    const auto playlist =
        f.playlist("list.wpl", wpl({"x.mp3&#10;" + summaryLine(9, 9), "&#27;[2Jclear&#13;.mp3",
                                    "taken&#9;tab.mp3", "b.mp3", "odd&#1;/b.mp3", "b.mp3&#127;"}));
    const auto run = runInto(playlist, f.dest);
    EXPECT_EQ(run.log, (Lines{"Err: x.mp3\\x0A" + summaryLine(9, 9), "Err: \\x1B[2Jclear\\x0D.mp3",
                              "Err: taken\\x09tab.mp3 (File exists)",
                              "Err: odd\\x01/b.mp3 (name taken by the file of an earlier entry: b.mp3)",
                              "Err: b.mp3\\x7F", summaryLine(1, 6)}));
}

TEST(copyrun_test, EmptyEntriesAreReported) {
    Fixture f;
    const auto withEmpty = f.playlist("empty-entry.wpl", "<smil><media src=\"\"/><media src=\"\"/></smil>\n");
    EXPECT_EQ(runInto(withEmpty, f.dest).log, (Lines{"Err: ", "Err: ", summaryLine(0, 2)}));
}

TEST(copyrun_test, RunsThatCantStartSayWhyAndLogNothing) {
    Fixture f;
    ASSERT_EQ(::mkfifo((f.music + "/pipe.pls").c_str(), 0600), 0);
    test::makeFolders(f.music + "/folder.pls");
    test::writeFile(f.music + "/huge.m3u", "");
    ASSERT_EQ(::truncate((f.music + "/huge.m3u").c_str(), (off_t{1} << 30) + 1), 0); // sparse: takes no room
    const std::string kinds = "not a playlist of a kind carrytune reads (.pls, .wpl, .m3u, .m3u8, .xspf): ";
    struct Case {
        std::string playlist;
        std::string destination;
        std::string why;
    };
    for (const auto& c : {
             Case{f.music + "/missing.pls", f.dest, "no such playlist: " + f.music + "/missing.pls"},
             Case{"", f.dest, "choose a playlist first"},
             Case{f.music + "/folder.pls", f.dest, "is a folder, not a playlist: " + f.music + "/folder.pls"},
             Case{f.playlist("none.pls", "[playlist]\nNumberOfEntries=0\n"), f.dest,
                  "not a playlist: no entries read: " + f.music + "/none.pls"},
             Case{f.playlist("binary.pls", std::string("\x7F"
                                                       "ELF\x02\x01\x01\0\0\0\xFF\xFE",
                                                       12)),
                  f.dest, "not a playlist: no entries read: " + f.music + "/binary.pls"},
             Case{f.playlist("empty.xspf", ""), f.dest,
                  "not a playlist: no entries read: " + f.music + "/empty.xspf"},
             Case{f.playlist("list.txt", "a.mp3\n"), f.dest, kinds + f.music + "/list.txt"},
             Case{f.playlist("list", pls({"a.mp3"})), f.dest, kinds + f.music + "/list"},
             Case{f.playlist("list.pls.bak", pls({"a.mp3"})), f.dest, kinds + f.music + "/list.pls.bak"},
             Case{f.playlist("x.pls/list", pls({"a.mp3"})), f.dest,
                  kinds + f.music + "/x.pls/list"}, // the dot is in a folder's name
             Case{f.music + "/pipe.pls", f.dest,
                  "cannot read playlist: " + f.music + "/pipe.pls: Not a regular file"},
             Case{f.music + "/huge.m3u", f.dest,
                  "cannot read playlist: " + f.music + "/huge.m3u: Too large to be a playlist (over 1 GiB)"},
             Case{f.playlist("list.pls", pls({"a.mp3"})), f.root / "no-such-folder",
                  "destination is not a folder: " + f.root / "no-such-folder"},
             Case{f.music + "/missing.pls", f.root / "no-such-folder",
                  "no such playlist: " + f.music + "/missing.pls"},
         }) {
        const auto run = runInto(c.playlist, c.destination);
        ASSERT_FALSE(run.outcome.has_value()) << c.playlist;
        EXPECT_EQ(run.outcome.error().text, c.why);
        EXPECT_TRUE(run.log.empty()) << c.playlist;
    }
    EXPECT_TRUE(test::listFolder(f.dest).empty());
}

// The reader is chosen by the lowered extension, and the playlist is opened by its real name.
TEST(copyrun_test, CapitalsInThePlaylistsNameStillWork) {
    Fixture f;
    const auto upper = f.playlist("Party.PLS", pls({"a.mp3"}));
    const auto mixed = f.playlist("Mixed.Wpl", wpl({"b.mp3"}));
    EXPECT_EQ(runInto(upper, f.dest).log, Lines{summaryLine(1, 1)});
    EXPECT_EQ(runInto(mixed, f.dest).log, Lines{summaryLine(1, 1)});
    EXPECT_EQ(test::listFolder(f.dest), (Lines{"a.mp3", "b.mp3"}));
}

TEST(copyrun_test, M3uAndXspfPlaylistsAreRead) {
    Fixture f;
    const auto m3u = f.playlist("list.m3u8", "#EXTM3U\n#EXTINF:1,A\na.mp3\nmissing.mp3\n");
    const auto xspf =
        f.playlist("list.xspf", "<playlist xmlns=\"http://xspf.org/ns/0/\"><trackList>"
                                "<track><location>sub/c.ogg</location></track></trackList></playlist>");
    EXPECT_EQ(runInto(m3u, f.dest).log, (Lines{"Err: missing.mp3", summaryLine(1, 2)}));
    EXPECT_EQ(runInto(xspf, f.dest).log, Lines{summaryLine(1, 1)});
    EXPECT_EQ(test::listFolder(f.dest), (Lines{"a.mp3", "c.ogg"}));
}

// M3U lines and XSPF locations are URI references: their escapes are decoded where the text as written names
// no file, while a file whose name really holds "%" is taken as written. The log shows them decoded.
TEST(copyrun_test, EscapedM3uLinesAndXspfLocationsNameTheirFiles) {
    Fixture f;
    test::writeFile(f.music + "/Album One/d e.mp3", test::noiseBytes(20, 7));
    test::writeFile(f.music + "/100%25.mp3", test::noiseBytes(40, 9));
    const auto m3u =
        f.playlist("list.m3u", "#EXTM3U\nAlbum%20One/d%20e.mp3\n100%25.mp3\nAlbum%20One%5Cnone.mp3\n");
    const auto xspf =
        f.playlist("list.xspf", "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\"><trackList>"
                                "<track><location>Album%20One/d%20e.mp3</location></track>"
                                "<track><location>file://" +
                                    f.music +
                                    "/100%2525.mp3</location></track>"
                                    "<track><location>sub%2Fc.ogg</location></track>"
                                    "</trackList></playlist>");

    EXPECT_EQ(runInto(m3u, f.dest).log, (Lines{"Err: Album One\\none.mp3", summaryLine(2, 3)}));
    EXPECT_EQ(test::listFolder(f.dest), (Lines{"100%25.mp3", "d e.mp3"}));
    test::removeTree(f.dest);
    test::makeFolders(f.dest);
    EXPECT_EQ(runInto(xspf, f.dest).log, Lines{summaryLine(3, 3)});
    EXPECT_EQ(test::listFolder(f.dest), (Lines{"100%25.mp3", "c.ogg", "d e.mp3"}));
    EXPECT_EQ(test::readFile(f.dest + "/100%25.mp3"), test::readFile(f.music + "/100%25.mp3"));
}

TEST(copyrun_test, AFailedCopyIsLoggedWithItsReasonAndNotCounted) {
    Fixture f;
    test::makeFolders(f.dest + "/a.mp3"); // the name is taken by a folder
    ASSERT_EQ(::mkfifo((f.music + "/pipe.mp3").c_str(), 0600), 0);
    const auto playlist = f.playlist("list.pls", pls({"a.mp3", "pipe.mp3", "b.mp3"}));
    const auto run = runInto(playlist, f.dest);
    EXPECT_EQ(run.log,
              (Lines{"Err: a.mp3 (File exists)", "Err: pipe.mp3 (Not a regular file)", summaryLine(1, 3)}));
    EXPECT_EQ(run.result().errors, 2u);
    EXPECT_EQ(test::listFolder(f.dest), (Lines{"a.mp3", "b.mp3"}));
}

// Files of the system's pseudo file systems are no songs: /proc/self/environ holds the environment's secrets,
// /proc/self/pagemap streams without end while its size says 0. They are refused unread.
TEST(copyrun_test, PseudoFilesAreRefused) {
    auto tmpfs = test::TestMount::tmpfs(4 << 20); // should one be read, it fills this, not the disk
    if (!tmpfs.available()) {
        GTEST_SKIP() << tmpfs.why();
    }
    Fixture f;
    Lines entries{"/proc/self/environ", "/proc/self/status", "/proc/self/pagemap", "a.mp3"};
    Lines expected;
    for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
        expected.push_back("Err: " + entries[i] + " (not a regular file on a storage device)");
    }
    expected.push_back(summaryLine(1, entries.size()));
    const auto run = runInto(f.playlist("list.pls", pls(entries)), tmpfs.path());
    EXPECT_EQ(run.log, expected);
    EXPECT_EQ(test::listFolder(tmpfs.path()), Lines{"a.mp3"});
}

// Nothing a user or a playlist puts in the destination is taken for a temporary file of ours: a user's file
// named like one stays, and so does the copy of an entry whose file is named like one, when a later run
// copies into the folder again. Each used to be deleted as a killed run's leftover.
TEST(copyrun_test, FilesNamedLikeOurTemporariesAreLeftAlone) {
    Fixture f;
    const std::string songName = ".carrytune-0123456789abcdef.part",
                      usersName = ".carrytune-fedcba9876543210.part";
    test::writeFile(f.music + "/" + songName, "a song of that name");
    test::writeFile(f.dest + "/" + usersName, "a user's file");
    const auto first = runInto(f.playlist("first.pls", pls({songName, "a.mp3"})), f.dest);
    EXPECT_EQ(first.log, Lines{summaryLine(2, 2)});
    const auto second = runInto(f.playlist("second.pls", pls({songName, "a.mp3", "b.mp3"})), f.dest);
    EXPECT_EQ(second.log, Lines{summaryLine(3, 3)});
    EXPECT_EQ(test::listFolder(f.dest), (Lines{songName, usersName, "a.mp3", "b.mp3"}));
    EXPECT_EQ(test::readFile(f.dest + "/" + songName), "a song of that name");
    EXPECT_EQ(test::readFile(f.dest + "/" + usersName), "a user's file");
}

TEST(copyrun_test, AFullDiskLeavesNoPartialFile) {
    auto tmpfs = test::TestMount::tmpfs(1 << 20);
    if (!tmpfs.available()) {
        GTEST_SKIP() << tmpfs.why();
    }
    Fixture f;
    test::writeFile(f.music + "/big1.mp3", test::noiseBytes(600'000, 4));
    test::writeFile(f.music + "/big2.mp3", test::noiseBytes(600'000, 5));
    const auto playlist = f.playlist("list.pls", pls({"big1.mp3", "big2.mp3", "a.mp3"}));
    const auto run = runInto(playlist, tmpfs.path());
    EXPECT_EQ(run.log, (Lines{"Err: big2.mp3 (No space left on device)", summaryLine(2, 3)}));
    EXPECT_EQ(test::listFolder(tmpfs.path()), (Lines{"a.mp3", "big1.mp3"}));
    EXPECT_EQ(test::readFile(tmpfs.path() + "/big1.mp3"), test::readFile(f.music + "/big1.mp3"));
}

// The destination is read once: the folder its path led to at the start receives every copy. When the path
// leads elsewhere (here the folder is moved away and another made in its place), the run stops at its next
// look and says so; what it copied stays in the folder it held.
TEST(copyrun_test, ARunStopsWhenItsDestinationIsNoLongerWhereItWas) {
    Fixture f;
    const auto playlist = f.playlist("list.pls", pls({"a.mp3", "missing.mp3", "b.mp3", "sub/c.ogg"}));
    int afterEntry = 0;
    int renamed = -1;
    std::vector<RunProgress> progress;
    CopyRunHooks hooks;
    hooks.afterEntry = [&] {
        if (++afterEntry == 1) {
            renamed = ::rename(f.dest.c_str(), (f.root / "moved").c_str());
            test::makeFolders(f.dest);
            std::this_thread::sleep_for(std::chrono::milliseconds(600)); // past the run's next look
        }
    };
    hooks.progress = [&](const RunProgress& p) { progress.push_back(p); };
    const auto run = runInto(playlist, f.dest, hooks);

    ASSERT_EQ(renamed, 0);
    EXPECT_EQ(run.log, (Lines{summaryLine(1, 4), "Stopped: the destination is no longer mounted"}));
    EXPECT_EQ(run.result().ending, Ending::DestinationGone);
    EXPECT_EQ(test::listFolder(f.root / "moved"), Lines{"a.mp3"});
    EXPECT_TRUE(test::listFolder(f.dest).empty());
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front().entries, 4u);
}

// A volume unmounted under the run ("umount -l", or a desktop's eject racing it): the run stops instead of
// going on into the detached file system, and the empty mount point is left empty.
TEST(copyrun_test, ARunStopsWhenItsVolumeIsUnmounted) {
    auto tmpfs = test::TestMount::tmpfs(8 << 20);
    if (!tmpfs.available()) {
        GTEST_SKIP() << tmpfs.why();
    }
    Fixture f;
    const auto playlist = f.playlist("list.pls", pls({"a.mp3", "b.mp3", "sub/c.ogg"}));
    CopyRunHooks hooks;
    int detached = -1;
    hooks.afterEntry = [&] {
        if (detached == -1) {
            detached = ::umount2(tmpfs.path().c_str(), MNT_DETACH);
        }
    };
    const auto run = runInto(playlist, tmpfs.path(), hooks);
    ASSERT_EQ(detached, 0);
    EXPECT_EQ(run.log, (Lines{summaryLine(1, 3), "Stopped: the destination is no longer mounted"}));
    EXPECT_TRUE(test::listFolder(tmpfs.path()).empty());
}

TEST(copyrun_test, AStopRequestFinishesNothingNew) {
    Fixture f;
    test::writeFile(f.music + "/big.mp3", test::noiseBytes(5 << 20, 6));
    const auto playlist = f.playlist("list.pls", pls({"a.mp3", "big.mp3", "b.mp3"}));
    bool stop = false;
    CopyRunHooks hooks;
    hooks.afterEntry = [&] { stop = true; };
    hooks.progress = [&](const RunProgress& p) {
        if (p.fileDone > 0 && p.fileDone < p.fileSize) {
            stop = true;
        }
    };
    hooks.stopRequested = [&] { return stop; };
    const auto run = runInto(playlist, f.dest, hooks);

    EXPECT_EQ(run.result().ending, Ending::Stopped);
    EXPECT_EQ(run.log, (Lines{summaryLine(1, 3), stoppedLine}));
    EXPECT_EQ(test::listFolder(f.dest), Lines{"a.mp3"});
}

// A stop while a huge playlist is read takes effect then, not once the reading is over.
TEST(copyrun_test, AStopWhileThePlaylistIsReadEndsTheRun) {
    Fixture f;
    std::string text;
    for (int i = 0; i < 200'000; ++i) {
        text += "a.mp3\n";
    }
    const auto playlist = f.playlist("list.m3u", text);
    CopyRunHooks hooks;
    hooks.stopRequested = [] { return true; };
    const auto run = runInto(playlist, f.dest, hooks);

    EXPECT_EQ(run.result().ending, Ending::Stopped);
    EXPECT_EQ(run.log, (Lines{summaryLine(0, 0), stoppedLine}));
    EXPECT_TRUE(test::listFolder(f.dest).empty());
}

TEST(copyrun_test, AnExceptionEndsTheRunWithTheSummaryAndItsMessage) {
    Fixture f;
    const auto playlist = f.playlist("list.pls", pls({"missing.mp3", "a.mp3", "b.mp3"}));
    int entries = 0;
    CopyRunHooks hooks;
    hooks.afterEntry = [&] {
        if (++entries == 2) {
            throw std::runtime_error("something broke");
        }
    };
    const auto run = runInto(playlist, f.dest, hooks);
    EXPECT_EQ(run.result().ending, Ending::Failed);
    EXPECT_EQ(run.log, (Lines{"Err: missing.mp3", summaryLine(1, 3), "something broke"}));
}

// A device that fails to take what was written: a failing syncfs can't be provoked on a real disk here, the
// seam gives one. A failed settle of the copies' data fails every copy it covered, and none gets its name; a
// failed settle of their names fails the copies just named, which lose their names again (a write error
// after a file was named used to leave it named and counted); a failure at the very end, after both, is
// reported for the folder. Either way one settle covers both files, not one per file.
TEST(copyrun_test, AFailedSettleFailsTheCopiesItCovered) {
    auto ext4 = test::TestMount::ext4(16 << 20);
    if (!ext4.available()) {
        GTEST_SKIP() << ext4.why();
    }
    Fixture f;
    // The missing entry's line waits for a.mp3's outcome, which comes with the batch's.
    const auto playlist = f.playlist("list.pls", pls({"a.mp3", "missing.mp3", "b.mp3"}));
    const std::string dest = ext4.path() + "/dest";
    const Lines bothFailed{"Err: a.mp3 (Input/output error)", "Err: missing.mp3",
                           "Err: b.mp3 (Input/output error)", summaryLine(0, 3)};
    struct Case {
        const char* what;
        int failing; // the syncfs that fails, from 1
        Lines log;
        Lines left;
    };
    for (const auto& c :
         {Case{"the data's", 1, bothFailed, {}}, Case{"the names'", 2, bothFailed, {}},
          Case{"the last",
               3,
               {"Err: missing.mp3", "Err: " + dest + " (Input/output error)", summaryLine(2, 3)},
               {"a.mp3", "b.mp3"}}}) {
        test::removeTree(dest);
        test::makeFolders(dest);
        test::SysCallSeam seam;
        static int flushes, failing;
        flushes = 0;
        failing = c.failing;
        seam.calls().syncfs = [](int fd) {
            if (++flushes == failing) {
                errno = EIO;
                return -1;
            }
            return sys::realTable().syncfs(fd);
        };
        const auto run = runInto(playlist, dest);
        EXPECT_EQ(run.log, c.log) << c.what;
        EXPECT_EQ(run.result().errors, c.log.size() - 1) << c.what;
        EXPECT_EQ(test::listFolder(dest), c.left) << c.what;
        EXPECT_EQ(flushes, c.failing) << c.what;
    }
}

// A stick pulled out while a run waits, its copies written but not settled: what the device holds then is
// the image of the file system at that moment. ext4 writes names within its commit interval (1 s here),
// delayed data much later: the small copies used to be named at once and so lay there empty. Every name the
// image holds must name the whole copy.
TEST(copyrun_test, APulledStickHoldsNoNamedFileWithoutItsData) {
    auto ext4 = test::TestMount::ext4(16 << 20, "commit=1");
    if (!ext4.available()) {
        GTEST_SKIP() << ext4.why();
    }
    Fixture f;
    const std::string dest = ext4.path() + "/dest";
    test::makeFolders(dest);
    Lines entries;
    for (int i = 1; i <= 10; ++i) {
        const std::string name = "s" + std::to_string(100 + i) + ".mp3";
        test::writeFile(f.music + "/" + name, test::noiseBytes(100'000, static_cast<unsigned>(i)));
        entries.push_back(name);
    }
    const auto playlist = f.playlist("list.pls", pls(entries));
    const std::string image = f.root / "pulled.img";
    std::size_t done = 0;
    CopyRunHooks hooks;
    hooks.afterEntry = [&] { // the run waits after the last copy; the stick is pulled meanwhile
        if (++done == entries.size()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2500));
            ASSERT_EQ(test::runCommand("cp --sparse=always '" + ext4.image() + "' '" + image + "'"), 0);
        }
    };
    const auto run = runInto(playlist, dest, hooks);
    EXPECT_EQ(run.log, Lines{summaryLine(10, 10)});
    // The image as the stick would hold it: the journal replayed, then each file's size as the device has it.
    ASSERT_LE(test::runCommand("e2fsck -fy '" + image + "' >/dev/null 2>&1"), 1);
    std::string listing;
    ASSERT_EQ(test::runCommand("debugfs -R 'ls -p /dest' '" + image + "' 2>/dev/null", &listing), 0);
    std::size_t named = 0;
    for (std::size_t at = 0; (at = listing.find(".mp3/", at)) != std::string::npos; ++at, ++named) {
        const std::size_t nameStart = listing.rfind('/', at) + 1;
        const std::string name = listing.substr(nameStart, at + 4 - nameStart);
        const std::string size = listing.substr(at + 5, listing.find('/', at + 5) - at - 5);
        EXPECT_EQ(size, "100000") << name << " is named on the stick without its data";
    }
    EXPECT_LE(named, entries.size());
}

// A stop while the run waits for the device at its end: the copies held for their names still get them once
// their data is on the device (what is held is within the bound, which is what a stop may cost), and the rest
// of the flush, the names' settle included, is left to the system; the run tells it stopped while flushing.
// While it waited, its progress said so.
TEST(copyrun_test, AStopDuringTheFinalFlushEndsTheWait) {
    Fixture f;
    struct statfs fs {};
    ASSERT_EQ(::statfs(f.dest.c_str(), &fs), 0);
    if (fs.f_type == 0x01021994) {
        GTEST_SKIP() << "the temporary folder is on a tmpfs, which has no device to wait for";
    }
    // Under the first bound: its steps are all waited for at the end, one by one.
    const auto size = static_cast<std::size_t>(WriteBehindLimits{}.initialBound - (1 << 20));
    test::writeFile(f.music + "/big.mp3", test::noiseBytes(size, 6));
    const auto playlist = f.playlist("list.pls", pls({"big.mp3", "a.mp3"}));
    test::SysCallSeam seam;
    static int waits, flushes;
    static bool stop;
    waits = flushes = 0;
    stop = false;
    seam.calls().syncFileRange = [](int fd, off_t offset, off_t length, unsigned flags) {
        if ((flags & SYNC_FILE_RANGE_WAIT_AFTER) != 0) {
            ++waits;
            stop = true; // asked for while this wait is under way
        }
        return sys::realTable().syncFileRange(fd, offset, length, flags);
    };
    seam.calls().syncfs = [](int fd) {
        ++flushes;
        return sys::realTable().syncfs(fd);
    };
    CopyRunHooks hooks;
    bool waitShown = false;
    hooks.progress = [&](const RunProgress& p) {
        waitShown = waitShown || p.deviceWaitSince != std::chrono::steady_clock::time_point{};
    };
    hooks.stopRequested = [] { return stop; };
    const auto run = runInto(playlist, f.dest, hooks);

    if (waits == 0) {
        GTEST_SKIP() << "the file system cloned the file: nothing to wait for";
    }
    EXPECT_EQ(run.result().ending, Ending::StoppedWhileFlushing);
    EXPECT_EQ(run.log,
              (Lines{summaryLine(2, 2), "Stopped while the copies were written to the device: they are "
                                        "complete, but eject the device before unplugging it."}));
    EXPECT_EQ(waits, 3) << "the held data's steps, each waited for";
    EXPECT_EQ(flushes, 1) << "the data's settle, and no more after the stop";
    EXPECT_TRUE(waitShown);
    EXPECT_EQ(test::listFolder(f.dest), (Lines{"a.mp3", "big.mp3"}));
    EXPECT_TRUE(test::readFile(f.dest + "/big.mp3") == test::readFile(f.music + "/big.mp3"));
}

// Past a few lookups a folder is listed once instead of looked up per name. The answers must stay those of a
// lookup: links followed, folders and dangling links not files, and a file that appears in the destination
// after the listing still found there and left untouched.
TEST(copyrun_test, ManyEntriesInOneFolderAnswerAsLookupsWould) {
    Fixture f;
    Lines entries;
    Lines expectedLog;
    Lines expectedCopies;
    std::size_t found = 0;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "song" + std::to_string(i) + ".mp3";
        switch (i % 8) {
        case 0: // missing
            expectedLog.push_back("Err: " + name);
            break;
        case 1: // a folder
            test::makeFolders(f.music + "/" + name);
            expectedLog.push_back("Err: " + name);
            break;
        case 2: // a link to a file
            ASSERT_EQ(::symlink("a.mp3", (f.music + "/" + name).c_str()), 0);
            expectedCopies.push_back(name);
            ++found;
            break;
        case 3: // a dangling link
            ASSERT_EQ(::symlink("nowhere.mp3", (f.music + "/" + name).c_str()), 0);
            expectedLog.push_back("Err: " + name);
            break;
        case 4: // its copy there already in the destination
            test::writeFile(f.music + "/" + name, "new");
            test::writeFile(f.dest + "/" + name, "new");
            test::setModificationTime(f.music + "/" + name, 1'300'000'000, 5);
            test::setModificationTime(f.dest + "/" + name, 1'300'000'000, 5);
            expectedCopies.push_back(name);
            ++found;
            break;
        case 5: // copied; for song37, another file of its name appears in the destination after the listing
            test::writeFile(f.music + "/" + name, "new");
            if (i == 37) {
                expectedLog.push_back("Err: " + name +
                                      " (a different file of this name is in the destination)");
            } else {
                ++found;
            }
            expectedCopies.push_back(name);
            break;
        default:
            test::writeFile(f.music + "/" + name, "new");
            expectedCopies.push_back(name);
            ++found;
        }
        entries.push_back(name);
    }
    std::sort(expectedCopies.begin(), expectedCopies.end());
    expectedLog.push_back(summaryLine(found, entries.size()));
    const auto playlist = f.playlist("list.pls", pls(entries));
    std::size_t done = 0;
    CopyRunHooks hooks;
    hooks.afterEntry = [&] {
        // entry 30 is a "case 6", 37 a "case 5": write the latter's copy before the run reaches it
        if (++done == 30) {
            test::writeFile(f.dest + "/song37.mp3", "theirs");
        }
    };
    const auto run = runInto(playlist, f.dest, hooks);

    EXPECT_EQ(run.log, expectedLog);
    EXPECT_EQ(test::listFolder(f.dest), expectedCopies);
    EXPECT_EQ(test::readFile(f.dest + "/song4.mp3"), "new");
    EXPECT_EQ(test::readFile(f.dest + "/song37.mp3"), "theirs");
}

// A listing of the destination is trusted only while the folder is unchanged: a file deleted from it during
// a rerun is copied again, not counted as there. The folder is checked at most once per
// DestinationFolder::recheckInterval, so the test lets that much time pass after the deletion. A change can
// also leave the folder's modification time as it was, when it falls within the same tick of the file
// system's clock as the listing (a tmpfs's clock ticks every few milliseconds): the test makes that certain
// by putting the time back.
TEST(copyrun_test, AFileDeletedFromTheDestinationDuringTheRunIsCopiedAgain) {
    for (const bool timePutBack : {false, true}) {
        Fixture f;
        Lines entries;
        for (int i = 0; i < 40; ++i) {
            const std::string name = "song" + std::to_string(i) + ".mp3";
            test::writeFile(f.music + "/" + name, "new " + name);
            test::writeFile(f.dest + "/" + name,
                            "old " + name); // its copy by size and time, from an earlier run
            test::setModificationTime(f.music + "/" + name, 1'300'000'000, 7);
            test::setModificationTime(f.dest + "/" + name, 1'300'000'000, 7);
            entries.push_back(name);
        }
        const auto playlist = f.playlist("list.pls", pls(entries));
        std::size_t done = 0;
        int unlinked = -1;
        CopyRunHooks hooks;
        hooks.afterEntry = [&] {
            if (++done == 20) { // the destination is listed by now
                struct stat folder {};
                ASSERT_EQ(::stat(f.dest.c_str(), &folder), 0);
                unlinked = ::unlink((f.dest + "/song30.mp3").c_str());
                if (timePutBack) {
                    const struct timespec times[2] = {folder.st_atim, folder.st_mtim};
                    ASSERT_EQ(::utimensat(AT_FDCWD, f.dest.c_str(), times, 0), 0);
                }
                const auto deleted = std::chrono::steady_clock::now();
                while (std::chrono::steady_clock::now() - deleted <= DestinationFolder::recheckInterval) {
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                }
            }
        };
        const auto run = runInto(playlist, f.dest, hooks);
        ASSERT_EQ(unlinked, 0);
        EXPECT_EQ(run.log, Lines{summaryLine(40, 40)}) << timePutBack;
        EXPECT_EQ(test::readFile(f.dest + "/song30.mp3"), "new song30.mp3") << timePutBack;
        EXPECT_EQ(test::readFile(f.dest + "/song31.mp3"), "old song31.mp3") << timePutBack;
    }
}

// exFAT ignores case: a listing can't know that "SONG.MP3" is "song.mp3", so a name it misses is looked up.
TEST(copyrun_test, ANameThatDiffersOnlyInCaseIsThereOnExfat) {
    auto exfat = test::TestMount::exfat(32 << 20);
    if (!exfat.available()) {
        GTEST_SKIP() << exfat.why();
    }
    Fixture f;
    Lines entries;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "Song" + std::to_string(i) + ".MP3";
        test::writeFile(f.music + "/" + name, "old");
        test::writeFile(exfat.path() + "/song" + std::to_string(i) + ".mp3", "old"); // its copy
        test::setModificationTime(f.music + "/" + name, 1'300'000'000);
        test::setModificationTime(exfat.path() + "/song" + std::to_string(i) + ".mp3", 1'300'000'000);
        entries.push_back(name);
    }
    const auto run = runInto(f.playlist("list.pls", pls(entries)), exfat.path());
    EXPECT_EQ(run.log, Lines{summaryLine(40, 40)});
    EXPECT_EQ(test::readFile(exfat.path() + "/song39.mp3"), "old");
    EXPECT_EQ(test::listFolder(exfat.path()).size(), 40u);
}

// exFAT takes "Track 01.mp3" and "track 01.mp3" for one name: the second finds the first's copy, which is
// then this run's copy of another file (an error), or of the same file under another name (found).
TEST(copyrun_test, OneNameHoldsOneFileWhereCaseIsIgnored) {
    auto exfat = test::TestMount::exfat(32 << 20);
    if (!exfat.available()) {
        GTEST_SKIP() << exfat.why();
    }
    Fixture f;
    test::writeFile(f.music + "/one/Track 01.mp3", test::noiseBytes(3000, 9));
    test::writeFile(f.music + "/two/track 01.mp3", test::noiseBytes(3000, 10)); // same size, other bytes
    test::makeFolders(f.music + "/three");
    ASSERT_EQ(::symlink("../one/Track 01.mp3", (f.music + "/three/TRACK 01.MP3").c_str()), 0);
    test::writeFile(exfat.path() + "/Old.mp3", "there before");
    test::writeFile(f.music + "/old.mp3", "another file");
    test::setModificationTime(f.music + "/old.mp3", 1'300'000'000);
    const auto playlist = f.playlist(
        "list.wpl", wpl({"one/Track 01.mp3", "two/track 01.mp3", "three/TRACK 01.MP3", "old.mp3"}));

    const auto run = runInto(playlist, exfat.path());
    EXPECT_EQ(
        run.log,
        (Lines{"Err: two/track 01.mp3 (name taken by the file of an earlier entry: one/Track 01.mp3)",
               "Err: old.mp3 (a different file of this name is in the destination)", summaryLine(2, 4)}));
    EXPECT_EQ(test::listFolder(exfat.path()), (Lines{"Old.mp3", "Track 01.mp3"}));
    EXPECT_EQ(test::readFile(exfat.path() + "/Track 01.mp3"), test::readFile(f.music + "/one/Track 01.mp3"));
    EXPECT_EQ(test::readFile(exfat.path() + "/Old.mp3"), "there before");
}
