// What every kind of playlist shares: the choice of reader, the text's encoding, the size limit, a stop.

#include "playlist/playlistfile.h"
#include "playlist/plsreader.h"
#include "playlist/wplreader.h"
#include "tempdir.h"
#include "utf16.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace carrytune;

namespace {

// Each kind's row, by one of its extensions, with that extension.
struct Kind {
    const PlaylistKind& kind;
    std::string extension;
};
std::vector<Kind> everyKind() {
    std::vector<Kind> kinds;
    for (const auto& kind : playlistKinds()) {
        kinds.push_back({kind, std::string(kind.extensions.back())});
    }
    return kinds;
}

// A playlist of the kind naming entries, as the programs that write that kind lay it out.
std::string playlist(const PlaylistKind& kind, const EntryList& entries) {
    std::string text;
    if (kind.name == "PLS") {
        text = "[playlist]\r\n";
        for (std::size_t i = 0; i < entries.size(); ++i) {
            text += "File" + std::to_string(i + 1) + "=" + std::string(entries[i]) + "\r\nLength" +
                    std::to_string(i + 1) + "=-1\r\n";
        }
        return text + "NumberOfEntries=" + std::to_string(entries.size()) + "\r\n";
    }
    if (kind.name == "WPL") {
        text = "<?wpl version=\"1.0\"?>\r\n<smil><body><seq>\r\n";
        for (const auto& entry : entries) {
            text += "  <media src=\"" + std::string(entry) + "\" tid=\"{0}\"/>\r\n";
        }
        return text + "</seq></body></smil>\r\n";
    }
    if (kind.name == "M3U") {
        text = "#EXTM3U\r\n";
        for (const auto& entry : entries) {
            text += "#EXTINF:-1,Title\r\n" + std::string(entry) + "\r\n";
        }
        return text;
    }
    if (kind.name == "XSPF") {
        text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<playlist "
               "xmlns=\"http://xspf.org/ns/0/\"><trackList>\n";
        for (const auto& entry : entries) {
            text += "<track><location>" + std::string(entry) + "</location></track>\n";
        }
        return text + "</trackList></playlist>\n";
    }
    ADD_FAILURE() << "no sample playlist for " << kind.name;
    return text;
}

Expected<EntryList> read(const std::string& path, const StopRequest& stop = {}) {
    const PlaylistKind* kind = playlistKindOf(path);
    EXPECT_NE(kind, nullptr) << path;
    return readPlaylistFile(path, kind != nullptr ? kind->parse : playlistKinds().front().parse, stop);
}

} // namespace

// A UTF-16 text (Notepad's "Unicode", some exports of Windows Media Player) reads as its UTF-8 would,
// whatever the kind, and so does one with a UTF-8 byte order mark.
TEST(playlistfile_test, EveryKindReadsUtf16AndUtf8WithAMark) {
    const EntryList entries{"/m/caf\xC3\xA9.mp3", "\xF0\x9F\x8E\xB5 \xE4\xB8\xAD.ogg"};
    test::TempDir dir;
    for (const auto& [kind, extension] : everyKind()) {
        const std::string utf8 = playlist(kind, entries);
        const std::pair<const char*, std::string> encodings[] = {{"utf-8", utf8},
                                                                 {"utf-8 with a mark", "\xEF\xBB\xBF" + utf8},
                                                                 {"utf-16le", test::utf16(utf8)},
                                                                 {"utf-16be", test::utf16(utf8, true)}};
        for (const auto& [name, bytes] : encodings) {
            const std::string path = dir / (std::string("list") + extension);
            test::writeFile(path, bytes);
            const auto list = read(path);
            ASSERT_TRUE(list) << extension << " " << name;
            EXPECT_EQ(*list, entries) << extension << " " << name;
        }
    }
}

// A playlist written in a legacy code page keeps its bytes: nothing is converted.
TEST(playlistfile_test, EveryKindKeepsTheBytesOfALegacyCodePage) {
    const EntryList entries{"\xE9t\xE9.mp3", "\xCF\xF0\xE8\xE2\xE5\xF2.mp3"}; // Latin-1, Windows-1251
    test::TempDir dir;
    for (const auto& [kind, extension] : everyKind()) {
        const std::string path = dir / (std::string("list") + extension);
        test::writeFile(path, playlist(kind, entries));
        const auto list = read(path);
        ASSERT_TRUE(list) << extension;
        EXPECT_EQ(*list, entries) << extension;
    }
}

TEST(playlistfile_test, APlaylistOverTheLimitIsRefusedUnread) {
    test::TempDir dir;
    const std::string path = dir / "huge.m3u";
    test::writeFile(path, "");
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(maxPlaylistSize + 1)), 0); // sparse: takes no room
    const auto list = read(path);
    ASSERT_FALSE(list);
    EXPECT_EQ(list.error().text, "Too large to be a playlist (over 1 GiB)");
}

// A stop asked for while a large playlist is read ends the reading with nothing read, for every kind.
TEST(playlistfile_test, AStopEndsTheReadingOfEveryKind) {
    test::TempDir dir;
    const EntryList many(40'000, "/home/user/Music/Artist/Album/Track.mp3");
    const StopRequest yes = [] { return true; };
    for (const auto& [kind, extension] : everyKind()) {
        const std::string path = dir / (std::string("list") + extension);
        test::writeFile(path, playlist(kind, many));
        const auto stopped = read(path, yes);
        ASSERT_FALSE(stopped) << extension;
        EXPECT_TRUE(stopped.error().isStop()) << extension;

        const auto list = read(path, [] { return false; });
        ASSERT_TRUE(list) << extension;
        EXPECT_EQ(list->size(), many.size()) << extension;
    }
}

// Each parser asks often while it goes: a stop asked for in the middle of a long text ends it there.
TEST(playlistfile_test, EveryParserStopsPartWay) {
    const EntryList many(100'000, "/home/user/Music/Artist/Album/Track.mp3");
    for (const auto& [kind, extension] : everyKind()) {
        const std::string text = playlist(kind, many);
        int asked = 0;
        const StopRequest third = [&asked] { return ++asked == 3; };
        StopCheck check(&third);
        const EntryList partial = kind.parse(text, check);
        EXPECT_TRUE(check.stopped()) << extension;
        EXPECT_LT(partial.size(), many.size()) << extension;
    }
}

// What is no playlist file is refused the same way by every kind's reader: a path that names nothing, a
// folder, or something that is not a regular file (a FIFO would block a reader that opened it plainly).
TEST(playlistfile_test, EveryKindRefusesWhatIsNoPlaylistFile) {
    test::TempDir dir;
    for (const auto& [kind, extension] : everyKind()) {
        test::makeFolders(dir / ("folder" + extension));
        ASSERT_EQ(::mkfifo((dir / ("fifo" + extension)).c_str(), 0600), 0);
        struct Case {
            std::string name;
            std::string why;
        };
        for (const auto& c :
             {Case{"missing" + extension, "no such playlist"}, Case{"folder" + extension, "Is a directory"},
              Case{"fifo" + extension, "Not a regular file"}}) {
            const auto list = readPlaylistFile(dir / c.name, kind.parse);
            ASSERT_FALSE(list) << c.name;
            EXPECT_EQ(list.error().text, c.why) << c.name;
        }
    }
}

// The readers' contract: a path that names no file leaves the list as it was; any other failure empties it.
TEST(playlistfile_test, NoSuchPlaylistLeavesTheListAsItWasOtherFailuresEmptyIt) {
    test::TempDir dir;
    for (const auto& [kind, extension] : everyKind()) {
        test::makeFolders(dir / ("folder" + extension));
        ASSERT_EQ(::mkfifo((dir / ("fifo" + extension)).c_str(), 0600), 0);
        for (const auto& name : {"missing" + extension, "folder" + extension}) {
            EntryList list{"kept"};
            EXPECT_FALSE(readPlaylistInto(kind.parse, dir / name, list)) << name;
            EXPECT_EQ(list, EntryList{"kept"}) << name;
        }
        EntryList list{"old"};
        EXPECT_FALSE(readPlaylistInto(kind.parse, dir / ("fifo" + extension), list)) << extension;
        EXPECT_TRUE(list.empty()) << extension;
    }
    // ReadPlsFile and ReadWplFile keep that contract.
    EntryList list{"kept"};
    EXPECT_FALSE(ReadPlsFile(dir / "missing.pls", list));
    EXPECT_FALSE(ReadWplFile(dir / "missing.wpl", list));
    EXPECT_EQ(list, EntryList{"kept"});
}
