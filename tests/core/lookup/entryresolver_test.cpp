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
             {pls, "file://otherhost" + abs + "/z.mp3", std::nullopt},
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
             // drive letters, UNC paths and other URLs name no file, even where a spelling of them would
             {pls, "C:\\Music\\Album\\x.mp3", std::nullopt},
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
