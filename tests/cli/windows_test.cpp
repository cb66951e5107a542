// carrytune-cli on playlists made on Windows: entries on a drive or share, and playlists in a code page.

#include "process.h"
#include "tempdir.h"
#include "text/codepage.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace carrytune;
namespace test = carrytune::test;

namespace {

const std::string codePages = CARRYTUNE_TEST_DATA "/codepages";

test::ProcessOutcome runCli(std::vector<std::string> args) {
    args.insert(args.begin(), CARRYTUNE_CLI);
    return test::runProcess(args);
}

std::string summaryLine(std::size_t found, std::size_t entries) {
    return "Всего " + std::to_string(found) + " файлов из " + std::to_string(entries) + "\n";
}

} // namespace

// Each fixture, in its own code page, copies the files its entries name, whose names are UTF-8.
TEST(windows_test, ACodePagePlaylistCopiesItsUtf8NamedFiles) {
    struct FixtureCase {
        std::string playlist;
        std::vector<std::string> copied;
    };
    for (const auto& c : std::vector<FixtureCase>{
             {"cp1251.m3u", {"Кино - Группа крови.mp3", "Сплин - Выхода нет.mp3"}},
             {"cp866.m3u", {"ДДТ - Осень.mp3", "Кино - Группа крови.mp3"}},
             {"koi8r.m3u", {"ДДТ - Осень.mp3", "Сплин - Выхода нет.mp3"}},
             {"cp1252.pls", {"Björk - Jóga.mp3", "Café del Mar - Señor.mp3"}},
             {"windows-1251.xspf", {"ДДТ - Осень.mp3", "Кино - Группа крови.mp3", "Сплин - Выхода нет.mp3"}},
         }) {
        test::TempDir dest;
        const auto run = runCli({codePages + "/" + c.playlist, dest.path()});
        EXPECT_EQ(run.out, summaryLine(c.copied.size(), c.copied.size())) << c.playlist;
        EXPECT_EQ(run.err, "") << c.playlist;
        EXPECT_EQ(run.status, 0) << c.playlist;
        EXPECT_EQ(test::listFolder(dest.path()), c.copied) << c.playlist;
    }
    test::TempDir dest;
    runCli({codePages + "/cp1251.m3u", dest.path()});
    EXPECT_EQ(test::readFile(dest / "Кино - Группа крови.mp3"),
              test::readFile(codePages + "/Музыка/Кино - Группа крови.mp3"));
}

// A wrong guess is the user's to mend: --encoding names the code page, and --encoding UTF-8 reads the bytes
// as they are. The log shows each entry as read in the code page named.
TEST(windows_test, TheEncodingOptionOverridesTheDetection) {
    const std::string playlist = codePages + "/cp1251.m3u";
    const std::string bytes = test::readFile(playlist);
    const auto line = [&](std::size_t index) { // the index-th entry's bytes
        std::size_t start = 0;
        for (std::size_t i = 0; i <= index * 2 + 1; ++i) {
            start = bytes.find('\n', start) + 1;
        }
        return bytes.substr(start, bytes.find('\r', start) - start);
    };
    const auto escaped = [](const std::string& text) { // every byte of the line's high half as \xHH
        std::string out;
        for (const unsigned char c : text) {
            static const char digits[] = "0123456789ABCDEF";
            out += c < 0x80 ? std::string(1, static_cast<char>(c))
                            : std::string{'\\', 'x', digits[c >> 4], digits[c & 15]};
        }
        return out;
    };
    const auto koi8 = CodePage::open("KOI8-R");
    ASSERT_TRUE(koi8);
    struct EncodingCase {
        std::string encoding;
        std::string out;
        int status;
    };
    for (const auto& c : std::vector<EncodingCase>{
             {"KOI8-R",
              "Err: " + *koi8->toUtf8(line(0)) + "\nErr: " + *koi8->toUtf8(line(1)) + "\n" +
                  summaryLine(0, 2),
              1},
             // bytes that are no UTF-8 are shown escaped
             {"UTF-8", "Err: " + escaped(line(0)) + "\nErr: " + escaped(line(1)) + "\n" + summaryLine(0, 2),
              1},
             {"cp1251", summaryLine(2, 2), 0},
         }) {
        test::TempDir dest;
        const auto run = runCli({"--encoding", c.encoding, playlist, dest.path()});
        EXPECT_EQ(run.out, c.out) << c.encoding;
        EXPECT_EQ(run.status, c.status) << c.encoding;
    }
    const auto unknown = runCli({"--encoding", "CP9999", playlist, "/tmp"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err.substr(0, unknown.err.find('\n')), "carrytune-cli: unknown code page: CP9999");
}

// What worked before still does: a UTF-8 playlist, and a playlist in a code page naming a file by the very
// bytes of its name (an old disk whose names are in that code page).
TEST(windows_test, AUtf8PlaylistAndAByteNamedFileWorkAsBefore) {
    test::TempDir dir;
    test::writeFile(dir / "music/caf\xE9.mp3", "Latin-1 name");
    test::writeFile(dir / "music/Кино.mp3", "UTF-8 name");
    test::writeFile(dir / "latin1.m3u", "#EXTM3U\r\n#EXTINF:1,Caf\xE9\r\nmusic\\caf\xE9.mp3\r\n");
    test::writeFile(dir / "utf8.m3u", "#EXTM3U\r\nmusic/Кино.mp3\r\nmusic/Нет.mp3\r\n");
    test::makeFolders(dir / "dest");
    const auto latin1 = runCli({dir / "latin1.m3u", dir / "dest"});
    EXPECT_EQ(latin1.out, summaryLine(1, 1));
    EXPECT_EQ(latin1.status, 0);
    const auto utf8 = runCli({dir / "utf8.m3u", dir / "dest"});
    EXPECT_EQ(utf8.out, "Err: music/Нет.mp3\n" + summaryLine(1, 2));
    EXPECT_EQ(utf8.status, 1);
    EXPECT_EQ(test::listFolder(dir / "dest"), (std::vector<std::string>{"caf\xE9.mp3", "Кино.mp3"}));
    EXPECT_EQ(test::readFile(dir / "dest/caf\xE9.mp3"), "Latin-1 name");
}

// A drive's entries are found with the playlist on that drive; with the playlist elsewhere, below the folder
// --music-folder names.
TEST(windows_test, DriveAndShareEntriesAreFoundOnTheirDriveOrInTheMusicFolder) {
    test::TempDir dir;
    test::writeFile(dir / "E/Muzika/Artist/song.mp3", "song");
    test::writeFile(dir / "E/Playlists/song.mp3", "another song of that name");
    test::writeFile(dir / "nas/music/Classical/track 01.mp3", "track");
    const std::string entries = "E:\\Muzika\\Artist\\song.mp3\r\nfile:///E:/Muzika/Artist/song.mp3\r\n"
                                "\\\\nas\\music\\Classical\\track 01.mp3\r\n";
    test::writeFile(dir / "E/Playlists/list.m3u", entries);
    test::writeFile(dir / "nas/music/list.m3u", "\\\\nas\\music\\Classical\\track 01.mp3\r\n");
    test::writeFile(dir / "Home/list.m3u", "E:\\Muzika\\Artist\\song.mp3\r\n");
    struct DriveCase {
        std::vector<std::string> args; // before the playlist and the destination
        std::string playlist;
        std::string out;
        int status;
        std::vector<std::string> copied;
    };
    for (const auto& c : std::vector<DriveCase>{
             {{},
              "E/Playlists/list.m3u",
              "Err: \\\\nas\\music\\Classical\\track 01.mp3\n" + summaryLine(2, 3),
              1,
              {"song.mp3"}},
             {{}, "nas/music/list.m3u", summaryLine(1, 1), 0, {"track 01.mp3"}},
             {{}, "Home/list.m3u", "Err: E:\\Muzika\\Artist\\song.mp3\n" + summaryLine(0, 1), 1, {}},
             {{"--music-folder", dir / "E"}, "Home/list.m3u", summaryLine(1, 1), 0, {"song.mp3"}},
         }) {
        test::TempDir dest;
        std::vector<std::string> args = c.args;
        args.push_back(dir / c.playlist);
        args.push_back(dest.path());
        const auto run = runCli(args);
        EXPECT_EQ(run.out, c.out) << c.playlist;
        EXPECT_EQ(run.status, c.status) << c.playlist;
        EXPECT_EQ(test::listFolder(dest.path()), c.copied) << c.playlist;
        if (!c.copied.empty() && c.copied.front() == "song.mp3") {
            EXPECT_EQ(test::readFile(dest / "song.mp3"), "song") << c.playlist;
        }
    }
    const auto noFolder = runCli({"--music-folder", dir / "F", dir / "Home/list.m3u", dir.path()});
    EXPECT_EQ(noFolder.status, 2);
    EXPECT_EQ(noFolder.out, "");
    EXPECT_EQ(noFolder.err, "carrytune-cli: music folder is not a folder: " + dir / "F" + "\n");
}

// The code pages playlists are written in are built in: a system without iconv's modules (a container, a
// chroot) reads them all the same. The test hides the modules under an empty tmpfs in a mount namespace of
// its own, which needs root.
TEST(windows_test, CodePagesAreReadWithoutIconvsModules) {
    const std::string modules = "/usr/lib/x86_64-linux-gnu/gconv";
    if (::geteuid() != 0 || ::access("/usr/bin/unshare", X_OK) != 0 || ::access(modules.c_str(), F_OK) != 0) {
        GTEST_SKIP() << "needs root, unshare and iconv's modules in " << modules;
    }
    test::TempDir dest;
    const auto hidden = [&](const std::string& more) {
        return test::runProcess({"/usr/bin/unshare", "--mount", "/bin/sh", "-c",
                                 "mount -t tmpfs none " + modules + " && exec \"$0\" \"$@\"", CARRYTUNE_CLI,
                                 more, codePages + "/cp1251.m3u", dest.path()});
    };
    const auto notBuiltIn = hidden("--encoding=CP1255"); // read through iconv: gone with its modules
    if (notBuiltIn.status != 2) {
        GTEST_SKIP() << "could not hide iconv's modules: " << notBuiltIn.err;
    }
    EXPECT_EQ(notBuiltIn.err.substr(0, notBuiltIn.err.find('\n')),
              "carrytune-cli: unknown code page: CP1255");
    const auto run = hidden("--");
    EXPECT_EQ(run.out, summaryLine(2, 2));
    EXPECT_EQ(run.status, 0);
}
