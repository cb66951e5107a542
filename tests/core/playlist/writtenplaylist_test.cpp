// Every kind's writer through the table of kinds: what it writes reads back, through the kind's own reader
// and the lookup, as the very files it names, with their titles and durations; and every playlist written
// carries the mark by which a later run knows it may replace it.

#include "fs/unique_fd.h"
#include "lookup/entryresolver.h"
#include "names/stickname.h"
#include "playlist/playlistfile.h"
#include "playlist/playlistkind.h"
#include "playlist/writtenplaylist.h"
#include "tempdir.h"
#include "text/percent.h"
#include "testmount.h"
#include "tracks.h"

#include <climits>
#include <fcntl.h>
#include <gtest/gtest.h>

using namespace carrytune;
using test::Track;

namespace {

constexpr std::nullopt_t none = std::nullopt;

// Names a playlist must be able to point at, the odd ones each a way a line or value could go wrong.
const std::vector<Track> oddTracks{
    {"01 - a.mp3", "Artist - A", 215'000},
    {"#1 Hit.mp3", "", none},
    {" lead.mp3", "R&B <live>", 3'000},
    {"trail.mp3 ", "", 0},
    {"two\nlines.mp3", "", none},
    {"100%25.mp3", "100%", none},
    {"%41.mp3", "", none},
    {"R&B <live> \"x\" 'y'.mp3", "", none},
    {"Sigur R\xC3\xB3s - \xC3\x81.mp3", "\xC3\x9Cn\xC3\xAF", 404'000},
    {"\xE9t\xE9.mp3", "", none}, // Latin-1 bytes, not UTF-8
    {"a:b?.mp3", "", none},
    {"sub/c d.mp3", "", none},
    {"back\\slash.mp3", "", none},
    {"01 - a.mp3", "Artist - A", 215'000}, // named twice: written twice
};

UniqueFd openFolder(const std::string& path) {
    return UniqueFd(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// Writes tracks as a playlist of kind into folder, where each entry's file is, and checks that reading it
// back with the kind's reader and resolving each entry from there finds that entry's file, with its details,
// except the entries the writer says it left out.
void expectReadsBack(const PlaylistKind& kind, const std::string& folder, const std::vector<Track>& tracks,
                     const std::vector<std::size_t>& leftOut) {
    const WrittenPlaylist written = kind.write(test::listOf(tracks), "list");
    EXPECT_EQ(written.leftOut, leftOut) << kind.name;
    const std::string path = folder + "/list" + std::string(kind.extensions.back());
    test::writeFile(path, written.text);
    const auto read = readPlaylistFile(path, kind.parseWithDetails);
    ASSERT_TRUE(read) << read.error().text;
    std::vector<Track> expected;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (std::find(leftOut.begin(), leftOut.end(), i) == leftOut.end()) {
            expected.push_back(tracks[i]);
        }
    }
    ASSERT_EQ(read->size(), expected.size()) << kind.name;
    const UniqueFd dir = openFolder(folder);
    EntryResolver resolver(dir.get(), kind.spelling);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto file = resolver.resolve((*read)[i]);
        ASSERT_TRUE(file) << kind.name << ": " << (*read)[i] << " finds nothing for " << expected[i].entry;
        EXPECT_EQ(test::readFile(folder + "/" + *file), expected[i].entry) << kind.name << ": " << (*read)[i];
        EXPECT_EQ(read->title(i), expected[i].title) << kind.name << ": " << expected[i].entry;
        EXPECT_EQ(read->duration(i), expected[i].duration) << kind.name << ": " << expected[i].entry;
    }
}

struct KindCase {
    const char* name;
    const char* extension;
    std::vector<std::size_t> leftOut; // of oddTracks
};

} // namespace

class EachKind : public ::testing::TestWithParam<KindCase> {};

// Each file's content is its name, so the file an entry resolves to shows which name it was written for.
// A PLS value can't hold a line break; XML can't hold bytes that are not UTF-8: those entries are left out
// for the run to report, and every other one reads back.
TEST_P(EachKind, WhatIsWrittenReadsBackAsTheSameFiles) {
    const auto& c = GetParam();
    test::TempDir dir;
    for (const Track& t : oddTracks) {
        test::writeFile(dir / t.entry, t.entry);
    }
    expectReadsBack(*playlistKindOf(c.extension), dir.path(), oddTracks, c.leftOut);
}

INSTANTIATE_TEST_SUITE_P(writtenplaylist_test, EachKind,
                         ::testing::Values(KindCase{"M3u8", ".m3u8", {}}, KindCase{"Pls", ".pls", {4}},
                                           KindCase{"Wpl", ".wpl", {9}}, KindCase{"Xspf", ".xspf", {}}),
                         test::CaseName());

// An entry longer than any path names no file: it is left out, and one of a path's greatest length, every
// byte of it to escape, reads back whole.
TEST(writtenplaylist_test, AnEntryLongerThanAnyPathIsLeftOut) {
    const std::string longest(PATH_MAX, '%');
    const std::string tooLong(PATH_MAX + 1, '%');
    for (const auto& kind : playlistKinds()) {
        const WrittenPlaylist written = kind.write(EntryList{"a.mp3", tooLong, longest}, "list");
        EXPECT_EQ(written.leftOut, (std::vector<std::size_t>{1})) << kind.name;
        StopCheck never;
        const EntryList read = kind.parseWithDetails(written.text, never);
        ASSERT_EQ(read.size(), 2U) << kind.name;
        EXPECT_TRUE(read[1] == longest || percentDecoded(read[1]) == longest) << kind.name;
    }
}

// The playlist on a stick: files named as every stick takes them, and the playlist beside them, on a real
// exFAT file system (through FUSE), which compares names regardless of case.
TEST(writtenplaylist_test, WhatIsWrittenReadsBackOnExfat) {
    auto exfat = test::TestMount::exfat(8 << 20);
    if (!exfat.available()) {
        GTEST_SKIP() << exfat.why();
    }
    std::vector<Track> tracks;
    for (const Track& t : oddTracks) {
        const std::string name = stickSafeName(t.entry.substr(t.entry.rfind('/') + 1));
        test::writeFile(exfat.path() + "/" + name, name);
        tracks.push_back({name, t.title, t.duration});
    }
    for (const char* extension : {".m3u8", ".pls", ".wpl", ".xspf"}) {
        expectReadsBack(*playlistKindOf(extension), exfat.path(), tracks, {});
    }
}

TEST(writtenplaylist_test, EveryWrittenPlaylistCarriesTheMark) {
    for (const PlaylistKind& kind : playlistKinds()) {
        for (const auto& list : {EntryList{}, EntryList{"a.mp3"}}) {
            const std::string text = kind.write(list, "n").text;
            EXPECT_TRUE(isWrittenByCarrytune(text)) << kind.name << "\n" << text;
            EXPECT_TRUE(isWrittenByCarrytune("\xEF\xBB\xBF" + text)) << kind.name;
            EXPECT_TRUE(isWrittenByCarrytune(text.substr(0, writtenMarkSearch))) << kind.name;
        }
    }
}

// Only a comment near the top is the mark: a file of someone else's that mentions the words elsewhere is
// never taken for one of ours.
TEST(writtenplaylist_test, OtherFilesCarryNoMark) {
    for (const std::string& text : std::vector<std::string>{
             "",
             "#EXTM3U\r\n#EXTINF:1,Written by Carrytune\r\na.mp3\r\n",
             "#EXTM3U\r\nWritten by Carrytune.mp3\r\n",
             "[playlist]\r\nFile1=; Written by Carrytune\r\n",
             "#EXTM3U\n\n\n\n# Written by Carrytune\n",
             "<?xml version=\"1.0\"?>\n<playlist><title>Written by Carrytune</title></playlist>\n",
             std::string(writtenMarkSearch, ' ') + "\n# Written by Carrytune\n",
             std::string("\xFF\xFE#\0 \0W\0r\0i\0t\0t\0e\0n\0", 18),
             "# Written by Carrytune's friend\n",
         }) {
        EXPECT_FALSE(isWrittenByCarrytune(text)) << text;
    }
    EXPECT_TRUE(isWrittenByCarrytune("  ;\tWritten by Carrytune\n"));
}
