#include "fs/unique_fd.h"
#include "lookup/entryresolver.h"
#include "tempdir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>

using namespace carrytune;

namespace {

// A playlist folder two levels down, with music beside it, above it, and at an absolute path.
struct Library {
    test::TempDir root;
    std::string lists = root / "home/lists";
    UniqueFd folder;
    Library() {
        for (const auto& file :
             {"home/lists/a.mp3", "home/lists/My Song.mp3", "home/lists/Music/Album/x.mp3",
              "home/lists/Music/My Song.mp3", "home/lists/100%25.mp3", "home/lists/100%.mp3",
              "home/lists/back\\slash.mp3", "home/lists/back/slash.mp3", "home/lists/host/x.mp3",
              "home/lists/c:/x.mp3", "Downloads/y.mp3", "abs/z.mp3"}) {
            test::writeFile(root / file, file);
        }
        folder.reset(::open(lists.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
};

struct Case {
    EntrySpelling spelling; // of the kind of playlist the entry stands in
    std::string entry;
    std::optional<std::string> resolved; // relative to the playlist's folder; "@" stands for the root
};

} // namespace

TEST(entryresolver_test, ResolvesEachSpellingAndOnlyThose) {
    Library lib;
    const std::string abs = lib.root / "abs";
    const auto m3u = playlistKindOf("x.m3u")->spelling;
    const auto pls = playlistKindOf("x.pls")->spelling;
    const auto xspf = playlistKindOf("x.xspf")->spelling;
    const auto wpl = playlistKindOf("x.wpl")->spelling;
    for (const auto& c : std::vector<Case>{
             // as written, relative ones from the playlist's folder
             {pls, "a.mp3", "a.mp3"},
             {pls, abs + "/z.mp3", abs + "/z.mp3"},
             {pls, "../../Downloads/y.mp3", "../../Downloads/y.mp3"},
             {pls, "Music", std::nullopt}, // a folder
             {pls, "", std::nullopt},
             {pls, std::string("a.mp3") + '\0' + "/x.mp3", std::nullopt},
             {m3u, std::string("My%20Song.mp3") + '\0', std::nullopt},
             // Windows-written relative paths
             {wpl, "Music\\Album\\x.mp3", "Music/Album/x.mp3"},
             {pls, "..\\..\\Downloads\\y.mp3", "../../Downloads/y.mp3"},
             {pls, "Music\\Album\\", std::nullopt},
             // file: URLs, for every kind
             {pls, "file://" + abs + "/z.mp3", abs + "/z.mp3"},
             {m3u, "FILE://LocalHost" + abs + "/z.mp3", abs + "/z.mp3"},
             {wpl, "file:" + abs + "/z.mp3", abs + "/z.mp3"},
             {xspf, "file://" + lib.lists + "/My%20Song.mp3", lib.lists + "/My Song.mp3"},
             {pls, "file://" + lib.lists + "/My%20Song.mp3", lib.lists + "/My Song.mp3"},
             // a URL of another host names a share: the path below it is looked for from the playlist up
             {pls, "file://otherhost/share/Music/Album/x.mp3", "Music/Album/x.mp3"},
             {pls, "file://otherhost/share/nowhere.mp3", std::nullopt},
             {pls, "file:///C:/Music/x.mp3", std::nullopt},
             {pls, "file:///c|/Music/x.mp3", std::nullopt},
             {pls, "file://" + abs + "/z%00.mp3", std::nullopt},
             // percent escapes: XSPF locations and M3U lines only
             {m3u, "My%20Song.mp3", "My Song.mp3"},
             {xspf, "My%20Song.mp3", "My Song.mp3"},
             {pls, "My%20Song.mp3", std::nullopt},
             {wpl, "My%20Song.mp3", std::nullopt},
             {m3u, "Music\\My%20Song.mp3", "Music/My Song.mp3"},
             {m3u, "%00a.mp3", std::nullopt},
             // a name with a real "%" or "\" that exists as written is taken as written
             {m3u, "100%25.mp3", "100%25.mp3"},
             {m3u, "back\\slash.mp3", "back\\slash.mp3"},
             // drive letters and UNC paths name a path below the drive or share, looked for from the
             // playlist's folder up; other URLs name no file, even where a spelling of them would
             {pls, "C:\\Music\\Album\\x.mp3", "Music/Album/x.mp3"},
             {pls, "c:/x.mp3", "c:/x.mp3"}, // but a file of that very name is one
             {pls, "c:\\x.mp3", std::nullopt},
             {pls, "\\\\server\\share\\x.mp3", std::nullopt},
             {m3u, "http://host/x.mp3", std::nullopt},
             {xspf, "rtsp://host/x.mp3", std::nullopt},
         }) {
        EntryResolver resolver(lib.folder.get(), c.spelling);
        EXPECT_EQ(resolver.resolve(c.entry), c.resolved) << c.entry;
    }
}

// A folder is one folder however the entries spell it: many spellings of a big folder must not each keep a
// listing of it (a thousand spellings of a 10,000-file folder once took 25 s and 1.2 GB).
TEST(entryresolver_test, ManySpellingsOfOneFolderShareOneListing) {
    Library lib;
    for (int i = 0; i < 40; ++i) {
        test::writeFile(lib.lists + "/big/" + std::to_string(i) + ".mp3", "x");
    }
    test::makeFolders(lib.lists + "/x");
    EntryResolver resolver(lib.folder.get(), EntrySpelling::Paths);
    std::string spelling = "big/";
    for (int round = 0; round < 100; ++round) {
        spelling += round % 3 == 0 ? "./" : round % 3 == 1 ? "/" : "../big/";
        for (int i = 0; i < 40; ++i) {
            const std::string entry = spelling + std::to_string(i) + ".mp3";
            ASSERT_EQ(resolver.resolve(entry), entry);
        }
        ASSERT_FALSE(resolver.resolve(spelling + "missing.mp3")) << spelling;
    }
    EXPECT_EQ(resolver.listingsMade(), 1u);
    EXPECT_EQ(resolver.namesKept(), 40u);
}

// What the listings keep stays within the limits, and the answers stay those of lookups.
TEST(entryresolver_test, KeepsNoMoreThanItsLimits) {
    Library lib;
    const EntryResolver::Limits limits{4, 100};
    EntryResolver resolver(lib.folder.get(), EntrySpelling::Paths, limits);
    for (int folder = 0; folder < 12; ++folder) {
        for (int i = 0; i < 30; ++i) {
            test::writeFile(lib.lists + "/f" + std::to_string(folder) + "/" + std::to_string(i) + ".mp3",
                            "x");
        }
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (int folder = 0; folder < 12; ++folder) {
            const std::string prefix = "f" + std::to_string(folder) + "/";
            for (int i = 0; i < 30; ++i) {
                ASSERT_TRUE(resolver.resolve(prefix + std::to_string(i) + ".mp3"));
                ASSERT_FALSE(resolver.resolve(prefix + "missing" + std::to_string(i) + ".mp3"));
                ASSERT_LE(resolver.namesKept(), limits.listedNames);
            }
        }
    }
}

namespace {

// A drive's content and a share's as Linux has them, each with playlists on it, and a Wine prefix.
struct Drives {
    test::TempDir root;
    Drives() {
        for (const auto& file : {
                 "media/jane/E/Muzika/Artist/song.mp3",
                 "media/jane/E/Muzika/Artist/other.mp3",
                 // the same names nearer to the playlists, in folders the entries don't name
                 "media/jane/E/Playlists/song.mp3",
                 "media/jane/E/Playlists/Artist/other.mp3",
                 "media/jane/E/Muzika/Artist/Playlists/song.mp3",
                 // the whole path again, nearer than the drive's top
                 "media/jane/E/Near/Muzika/Artist/other.mp3",
                 "mnt/nas/music/Classical/track 01.mp3",
                 "home/jane/.wine/drive_c/users/jane/Music/a.mp3",
                 "home/jane/.wine/drive_c/users/jane/Music/My Song.mp3",
                 "abs/z.mp3",
             }) {
            test::writeFile(root / file, file);
        }
        for (const auto& folder :
             {"media/jane/E/Muzika/Artist/Playlists", "media/jane/E/Near/Lists", "mnt/nas/music/Playlists",
              "home/jane/.wine/drive_c/users/jane/Music/Lists"}) {
            test::makeFolders(root / folder);
        }
    }
};

struct DriveCase {
    std::string playlistFolder; // under the root
    EntrySpelling spelling;
    std::string entry;
    std::optional<std::string> file; // the file found, under the root
};

} // namespace

// Drive and share entries are looked for below the playlist's folder and each folder above it, nearest first;
// only the whole path below the drive or share counts, never a file of the same name elsewhere.
TEST(entryresolver_test, FindsDriveAndShareEntriesAboveThePlaylist) {
    Drives drives;
    const auto pls = EntrySpelling::Paths;
    const auto m3u = EntrySpelling::UriReferences;
    const std::string e = "media/jane/E/", wine = "home/jane/.wine/drive_c/users/jane/Music/";
    for (const auto& c : std::vector<DriveCase>{
             // the playlist beside the music, at the drive's top, in a sibling folder
             {e + "Muzika/Artist", pls, "E:\\Muzika\\Artist\\song.mp3", e + "Muzika/Artist/song.mp3"},
             {e + "", pls, "E:\\Muzika\\Artist\\song.mp3", e + "Muzika/Artist/song.mp3"},
             {e + "Playlists", pls, "E:\\Muzika\\Artist\\song.mp3", e + "Muzika/Artist/song.mp3"},
             {e + "Muzika/Artist/Playlists", pls, "e:/Muzika/Artist/song.mp3", e + "Muzika/Artist/song.mp3"},
             {e + "Playlists", pls, "E:\\Muzika\\Artist\\other.mp3", e + "Muzika/Artist/other.mp3"},
             {e + "Playlists", m3u, "file:///E:/Muzika/Artist/song.mp3", e + "Muzika/Artist/song.mp3"},
             {e + "Near/Lists", pls, "E:\\Muzika\\Artist\\other.mp3", e + "Near/Muzika/Artist/other.mp3"},
             // a file of that name whose folders don't match is never taken
             {e + "Playlists", pls, "E:\\Music\\song.mp3", std::nullopt},
             {e + "Playlists", pls, "E:\\Muzika\\Artist2\\song.mp3", std::nullopt},
             // shares, by their path below the share
             {"mnt/nas/music/Playlists", pls, "\\\\nas\\music\\Classical\\track 01.mp3",
              "mnt/nas/music/Classical/track 01.mp3"},
             {"mnt/nas/music/Playlists", m3u, "file://nas/music/Classical/track%2001.mp3",
              "mnt/nas/music/Classical/track 01.mp3"},
             {"mnt/nas/music", m3u, "\\\\NAS\\Music\\Classical\\track%2001.mp3",
              "mnt/nas/music/Classical/track 01.mp3"},
             // a Wine prefix: C: is its drive_c, Z: is "/"
             {wine + "Lists", pls, "C:\\users\\jane\\Music\\a.mp3", wine + "a.mp3"},
             {wine, m3u, "file:///C:/users/jane/Music/My%20Song.mp3", wine + "My Song.mp3"},
             {wine, pls, "Z:" + drives.root.path() + "/abs/z.mp3", "abs/z.mp3"},
             // an absolute POSIX path is never read below another folder
             {e + "Playlists", pls, "/Muzika/Artist/song.mp3", std::nullopt},
             {e + "Playlists", pls, "//jane/E/Muzika/Artist/song.mp3", std::nullopt},
         }) {
        const std::string folder = drives.root / c.playlistFolder;
        const UniqueFd fd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(fd) << folder;
        EntryResolver resolver(fd.get(), c.spelling);
        const auto resolved = resolver.resolve(c.entry);
        EXPECT_EQ(resolved.has_value(), c.file.has_value()) << c.entry << " from " << c.playlistFolder;
        if (resolved && c.file) {
            const std::string path = resolved->front() == '/' ? *resolved : folder + "/" + *resolved;
            EXPECT_EQ(test::readFile(path), *c.file) << c.entry << " from " << c.playlistFolder;
        }
    }
}

// Many drive entries in few folders cost a look-up per folder, not one per entry and folder above.
TEST(entryresolver_test, DriveEntriesShareTheListingsOfTheirFolders) {
    Drives drives;
    for (int i = 0; i < 200; ++i) {
        test::writeFile(drives.root / ("media/jane/E/Muzika/Many/" + std::to_string(i) + ".mp3"), "x");
    }
    const std::string folder = drives.root / "media/jane/E/Playlists";
    const UniqueFd fd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    EntryResolver resolver(fd.get(), EntrySpelling::Paths);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(resolver.resolve("E:\\Muzika\\Many\\" + std::to_string(i) + ".mp3"),
                  "../Muzika/Many/" + std::to_string(i) + ".mp3");
    }
    EXPECT_EQ(resolver.listingsMade(), 1u);
}

// An entry of a playlist in a code page is tried as its bytes first, then read in the code page, with every
// spelling of that; without a code page only its bytes count.
TEST(entryresolver_test, TriesTheEntryReadInItsCodePageAfterItsBytes) {
    test::TempDir root;
    for (const auto& file : {"lists/Музыка/Кино.mp3", "lists/表.mp3", "lists/\xCA\xE8\xED\xEE-bytes.mp3",
                             "lists/Кино-bytes.mp3", "E/Музыка/ДДТ.mp3"}) {
        test::writeFile(root / file, file);
    }
    test::makeFolders(root / "E/Playlists");
    struct CodePageCase {
        std::string folder; // the playlist's, under the root
        std::string codePage;
        std::string entry;
        std::optional<std::string> file; // the file found, under the root
    };
    const std::string kino = "\xCA\xE8\xED\xEE"; // CP1251
    for (const auto& c : std::vector<CodePageCase>{
             {"lists", "CP1251", "\xCC\xF3\xE7\xFB\xEA\xE0/" + kino + ".mp3", "lists/Музыка/Кино.mp3"},
             {"lists", "CP1251", "\xCC\xF3\xE7\xFB\xEA\xE0\\" + kino + ".mp3", "lists/Музыка/Кино.mp3"},
             {"lists", "", "\xCC\xF3\xE7\xFB\xEA\xE0/" + kino + ".mp3", std::nullopt},
             // a file named by the very bytes is taken first, as before
             {"lists", "CP1251", kino + "-bytes.mp3", "lists/\xCA\xE8\xED\xEE-bytes.mp3"},
             // "\" in a second byte is no separator: the entry is read before its backslashes are
             {"lists", "CP932", "\x95\x5C.mp3", "lists/表.mp3"},
             // on a drive, read in the code page
             {"E/Playlists", "CP1251", "E:\\\xCC\xF3\xE7\xFB\xEA\xE0\\\xC4\xC4\xD2.mp3", "E/Музыка/ДДТ.mp3"},
             // not text in the code page
             {"lists", "CP1251", kino + "\x98.mp3", std::nullopt},
         }) {
        const std::string folder = root / c.folder;
        const UniqueFd fd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        EntryResolver resolver(fd.get(), EntrySpelling::Paths);
        if (!c.codePage.empty()) {
            resolver.readEntriesIn(*CodePage::open(c.codePage));
        }
        const auto resolved = resolver.resolve(c.entry);
        EXPECT_EQ(resolved.has_value(), c.file.has_value()) << c.entry;
        if (resolved && c.file) {
            EXPECT_EQ(test::readFile(folder + "/" + *resolved), *c.file) << c.entry;
        }
    }
}

// A folder of more names than the listings may keep is looked up name by name, and listed no more than once:
// past the limit every listing used to be dropped at the next lookup, so a folder of 263,000 names was listed
// again every 16 entries (20,000 entries took 401 s).
TEST(entryresolver_test, AFolderLargerThanTheLimitIsNotListedOverAndOver) {
    Library lib;
    for (int i = 0; i < 150; ++i) {
        test::writeFile(lib.lists + "/big/" + std::to_string(i) + ".mp3", "x");
    }
    const EntryResolver::Limits limits{16, 100};
    EntryResolver resolver(lib.folder.get(), EntrySpelling::Paths, limits);
    for (int pass = 0; pass < 3; ++pass) {
        for (int i = 0; i < 150; ++i) {
            ASSERT_TRUE(resolver.resolve("big/" + std::to_string(i) + ".mp3")) << i;
        }
        ASSERT_FALSE(resolver.resolve("big/missing.mp3"));
    }
    EXPECT_LE(resolver.listingsMade(), 1u);
    EXPECT_LE(resolver.namesKept(), limits.listedNames);
}

// Past a limit the folder used longest ago gives up its listing, one at a time: the others stay listed.
TEST(entryresolver_test, PastALimitTheLeastRecentlyUsedListingGoes) {
    Library lib;
    for (const char* folder : {"a", "b", "c"}) {
        for (int i = 0; i < 40; ++i) {
            test::writeFile(lib.lists + "/" + folder + "/" + std::to_string(i) + ".mp3", "x");
        }
    }
    struct Case {
        const char* what;
        EntryResolver::Limits limits;
    };
    for (const auto& c : {Case{"names", {16, 100}}, Case{"folders", {2, 1000}}}) {
        EntryResolver resolver(lib.folder.get(), EntrySpelling::Paths, c.limits);
        const auto resolveAll = [&](const std::string& folder) {
            for (int i = 0; i < 40; ++i) {
                ASSERT_TRUE(resolver.resolve(folder + "/" + std::to_string(i) + ".mp3"));
            }
        };
        for (const char* folder : {"a", "b", "a", "c"}) { // a, b listed; a used again; c pushes b out
            resolveAll(folder);
        }
        EXPECT_EQ(resolver.listingsMade(), 3u) << c.what;
        resolveAll("a"); // still listed
        EXPECT_EQ(resolver.listingsMade(), 3u) << c.what;
        resolveAll("b"); // listed again, and c (used before a) goes
        EXPECT_EQ(resolver.listingsMade(), 4u) << c.what;
        EXPECT_EQ(resolver.namesKept(), 80u) << c.what;
    }
}
