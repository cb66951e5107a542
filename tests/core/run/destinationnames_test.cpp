// The names files get in the destination: cleaned for a stick with safe names, numbered in playlist order,
// and, without safe names, the refusal of a stick told with the option that cures it. On a real exFAT file
// system where the stick's own rules matter.

#include "run/copyrun.h"
#include "tempdir.h"
#include "testmount.h"

#include <dirent.h>
#include <gtest/gtest.h>

using namespace carrytune;
using Lines = std::vector<std::string>;

namespace {

std::string summaryLine(std::size_t found, std::size_t entries) {
    return "Всего " + std::to_string(found) + " файлов из " + std::to_string(entries);
}

Lines runWith(const std::string& playlist, const std::string& destination, const RunOptions& options) {
    Lines log;
    CopyRunHooks hooks;
    hooks.log = [&log](std::string_view line) { log.emplace_back(line); };
    const auto outcome = runCopy(playlist, destination, hooks, options);
    EXPECT_TRUE(outcome) << outcome.error().text;
    return log;
}

RunOptions names(bool safeNames, bool number) {
    RunOptions options;
    options.safeNames = safeNames;
    options.number = number;
    return options;
}

// Music files, each holding its own name, and an M3U of them in the order given.
std::string makePlaylist(const test::TempDir& root, const Lines& files) {
    std::string text;
    for (const auto& file : files) {
        test::writeFile(root / ("music/" + file), file);
        text += "music/" + file + "\n";
    }
    test::writeFile(root / "list.m3u", text);
    return root / "list.m3u";
}

// The names in a folder in the order the file system lists them (readdir, as "ls -U" does), as a device that
// plays a folder in directory order reads them.
Lines directoryOrder(const std::string& path) {
    Lines names;
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    ::closedir(dir);
    return names;
}

std::string times(std::size_t count, std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        out += text;
    }
    return out;
}

} // namespace

// Every character a stick refuses, a device name, trailing dots and spaces: cleaned with safe names, each
// file there under its cleaned name with its own content; two different files that clean to one name (or to
// one but for case, which exFAT compares blind) both kept, the later with " (2)".
TEST(destinationnames_test, SafeNamesOnExfat) {
    auto exfat = test::TestMount::exfat(8 << 20);
    if (!exfat.available()) {
        GTEST_SKIP() << exfat.why();
    }
    test::TempDir root;
    struct Case {
        std::string file;
        std::string copy;
    };
    std::vector<Case> cases;
    for (const char c : std::string_view("<>:\"\\|?*\x01\x1f")) {
        cases.push_back({std::string("k") + c + ".mp3", "k_.mp3"});
    }
    for (std::size_t i = 1; i < cases.size(); ++i) {
        cases[i].copy = "k_ (" + std::to_string(i + 1) + ").mp3";
    }
    const std::vector<Case> others{
        {"CON.mp3", "CON_.mp3"},   {"nul.tar.gz", "nul_.tar.gz"}, {"Track.", "Track"},
        {"K_.MP3", "K_ (11).MP3"}, {"plain.mp3", "plain.mp3"},    {"a?.mp3", "a_.mp3"},
        {"a*.mp3", "a_ (2).mp3"},
    };
    cases.insert(cases.end(), others.begin(), others.end());
    Lines files;
    for (const auto& c : cases) {
        files.push_back(c.file);
    }
    const std::string playlist = makePlaylist(root, files);
    EXPECT_EQ(runWith(playlist, exfat.path(), names(true, false)),
              Lines{summaryLine(cases.size(), cases.size())});
    for (const auto& c : cases) {
        EXPECT_EQ(test::readFile(exfat.path() + "/" + c.copy), c.file) << c.copy;
    }
    EXPECT_EQ(test::listFolder(exfat.path()).size(), cases.size());
    // Again: the same names, each found there, nothing copied twice.
    EXPECT_EQ(runWith(playlist, exfat.path(), names(true, false)),
              Lines{summaryLine(cases.size(), cases.size())});
    EXPECT_EQ(test::listFolder(exfat.path()).size(), cases.size());
}

// Without safe names a name the stick refuses fails its copy as before, and the line says which option
// cleans it, although exfat-fuse answers "No such file or directory" for such a name.
TEST(destinationnames_test, WithoutSafeNamesARefusedNameNamesTheOption) {
    auto exfat = test::TestMount::exfat(8 << 20);
    if (!exfat.available()) {
        GTEST_SKIP() << exfat.why();
    }
    test::TempDir root;
    const std::string playlist = makePlaylist(root, {"a:b.mp3", "ok.mp3", "why?.mp3"});
    const std::string why =
        " (the destination does not allow this name; safe names (--safe-names) give names "
        "every stick takes)";
    EXPECT_EQ(runWith(playlist, exfat.path(), {}),
              (Lines{"Err: music/a:b.mp3" + why, "Err: music/why?.mp3" + why, summaryLine(1, 3)}));
    EXPECT_EQ(test::listFolder(exfat.path()), Lines{"ok.mp3"});
}

// Numbered names on a fresh stick: made in playlist order, so the stick lists them in that order (a device
// that plays directory order plays the playlist; read from the image after a remount, as a device reads it)
// as well as sorting in it; one file named twice is copied once, under its first position; a file already
// there under its numbered name is left as it is (and, changed there, not counted as the entry's copy).
TEST(destinationnames_test, NumberedNamesOnAFreshExfatStickComeInPlaylistOrder) {
    auto exfat = test::TestMount::exfat(8 << 20);
    if (!exfat.available()) {
        GTEST_SKIP() << exfat.why();
    }
    test::TempDir root;
    const Lines files{"z.mp3", "y.mp3", "x.mp3", "w.mp3", "v.mp3",
                      "u.mp3", "t.mp3", "s.mp3", "r.mp3", "z.mp3"};
    const std::string playlist = makePlaylist(root, files);
    EXPECT_EQ(runWith(playlist, exfat.path(), names(false, true)), Lines{summaryLine(10, 10)});
    const Lines expected{"01 - z.mp3", "02 - y.mp3", "03 - x.mp3", "04 - w.mp3", "05 - v.mp3",
                         "06 - u.mp3", "07 - t.mp3", "08 - s.mp3", "09 - r.mp3"};
    ASSERT_TRUE(exfat.remountExfat()) << exfat.why();
    EXPECT_EQ(directoryOrder(exfat.path()), expected);
    EXPECT_EQ(test::readFile(exfat.path() + "/01 - z.mp3"), "z.mp3");

    test::writeFile(exfat.path() + "/02 - y.mp3", "changed on the stick");
    EXPECT_EQ(runWith(playlist, exfat.path(), names(false, true)),
              (Lines{"Err: music/y.mp3 (a different file of this name is in the destination)",
                     summaryLine(9, 10)}));
    EXPECT_EQ(test::readFile(exfat.path() + "/02 - y.mp3"), "changed on the stick");
    EXPECT_EQ(directoryOrder(exfat.path()).size(), 9u);
}

// A number before a long name is made room for, the extension kept: to 255 bytes for Linux and, with safe
// names, to 255 UTF-16 units for the stick, never inside a character.
TEST(destinationnames_test, NumberedLongNamesAreCutToFit) {
    struct Case {
        const char* name;
        std::string file;
        bool safeNames;
        std::string copy;
    };
    const std::string eAcute = "\xC3\xA9"; // one unit, two bytes
    for (const auto& c : {
             Case{"ascii", times(251, "a") + ".mp3", false, "01 - " + times(246, "a") + ".mp3"},
             Case{"two-byte letters", times(125, eAcute) + ".mp3", false,
                  "01 - " + times(123, eAcute) + ".mp3"},
             Case{"two-byte letters, safe", times(125, eAcute) + ".mp3", true,
                  "01 - " + times(123, eAcute) + ".mp3"},
         }) {
        test::TempDir root;
        const std::string playlist = makePlaylist(root, {c.file});
        test::makeFolders(root / "dest");
        EXPECT_EQ(runWith(playlist, root / "dest", names(c.safeNames, true)), Lines{summaryLine(1, 1)})
            << c.name;
        EXPECT_EQ(test::listFolder(root / "dest"), Lines{c.copy}) << c.name;
    }
}
