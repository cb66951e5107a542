// What every kind of playlist shares: the choice of reader, the text's encoding, the size limit, a stop.

#include "playlist/playlistreader.h"
#include "tempdir.h"
#include "utf16.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace carrytune;

namespace {

struct Kind {
    PlaylistKind kind;
    const char* extension;
};
constexpr Kind kinds[] = {{PlaylistKind::Pls, ".pls"},
                          {PlaylistKind::Wpl, ".wpl"},
                          {PlaylistKind::M3u, ".m3u8"},
                          {PlaylistKind::Xspf, ".xspf"}};

// A playlist of the kind naming entries, as the programs that write that kind lay it out.
std::string playlist(PlaylistKind kind, const EntryList& entries) {
    std::string text;
    switch (kind) {
    case PlaylistKind::Pls:
        text = "[playlist]\r\n";
        for (std::size_t i = 0; i < entries.size(); ++i) {
            text += "File" + std::to_string(i + 1) + "=" + entries[i] + "\r\nLength" + std::to_string(i + 1) +
                    "=-1\r\n";
        }
        return text + "NumberOfEntries=" + std::to_string(entries.size()) + "\r\n";
    case PlaylistKind::Wpl:
        text = "<?wpl version=\"1.0\"?>\r\n<smil><body><seq>\r\n";
        for (const auto& entry : entries) {
            text += "  <media src=\"" + entry + "\" tid=\"{0}\"/>\r\n";
        }
        return text + "</seq></body></smil>\r\n";
    case PlaylistKind::M3u:
        text = "#EXTM3U\r\n";
        for (const auto& entry : entries) {
            text += "#EXTINF:-1,Title\r\n" + entry + "\r\n";
        }
        return text;
    case PlaylistKind::Xspf:
        text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<playlist "
               "xmlns=\"http://xspf.org/ns/0/\"><trackList>\n";
        for (const auto& entry : entries) {
            text += "<track><location>" + entry + "</location></track>\n";
        }
        return text + "</trackList></playlist>\n";
    }
    return text;
}

ReadStatus read(const std::string& path, EntryList& list, std::string* reason = nullptr,
                const StopRequest& stop = {}) {
    const auto kind = playlistKindOf(path);
    EXPECT_TRUE(kind.has_value()) << path;
    return readPlaylist(kind.value_or(PlaylistKind::M3u), path, list, reason, stop);
}

} // namespace

// A UTF-16 text (Notepad's "Unicode", some exports of Windows Media Player) reads as its UTF-8 would,
// whatever the kind, and so does one with a UTF-8 byte order mark.
TEST(playlistreader_test, EveryKindReadsUtf16AndUtf8WithAMark) {
    const EntryList entries{"/m/caf\xC3\xA9.mp3", "\xF0\x9F\x8E\xB5 \xE4\xB8\xAD.ogg"};
    test::TempDir dir;
    for (const auto& [kind, extension] : kinds) {
        const std::string utf8 = playlist(kind, entries);
        const std::pair<const char*, std::string> encodings[] = {{"utf-8", utf8},
                                                                 {"utf-8 with a mark", "\xEF\xBB\xBF" + utf8},
                                                                 {"utf-16le", test::utf16(utf8)},
                                                                 {"utf-16be", test::utf16(utf8, true)}};
        for (const auto& [name, bytes] : encodings) {
            const std::string path = dir / (std::string("list") + extension);
            test::writeFile(path, bytes);
            EntryList list{"stale"};
            ASSERT_EQ(read(path, list), ReadStatus::Read) << extension << " " << name;
            EXPECT_EQ(list, entries) << extension << " " << name;
        }
    }
}

// A playlist written in a legacy code page keeps its bytes: nothing is converted.
TEST(playlistreader_test, EveryKindKeepsTheBytesOfALegacyCodePage) {
    const EntryList entries{"\xE9t\xE9.mp3", "\xCF\xF0\xE8\xE2\xE5\xF2.mp3"}; // Latin-1, Windows-1251
    test::TempDir dir;
    for (const auto& [kind, extension] : kinds) {
        const std::string path = dir / (std::string("list") + extension);
        test::writeFile(path, playlist(kind, entries));
        EntryList list;
        ASSERT_EQ(read(path, list), ReadStatus::Read) << extension;
        EXPECT_EQ(list, entries) << extension;
    }
}

TEST(playlistreader_test, APlaylistOverTheLimitIsRefusedUnread) {
    test::TempDir dir;
    const std::string path = dir / "huge.m3u";
    test::writeFile(path, "");
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(maxPlaylistSize + 1)), 0); // sparse: takes no room
    EntryList list{"old"};
    std::string reason;
    EXPECT_EQ(read(path, list, &reason), ReadStatus::Unreadable);
    EXPECT_EQ(reason, "Too large to be a playlist (over 1 GiB)");
    EXPECT_TRUE(list.empty());
}

// A stop asked for while a large playlist is read ends the reading with nothing read, for every kind.
TEST(playlistreader_test, AStopEndsTheReadingOfEveryKind) {
    test::TempDir dir;
    const EntryList many(40'000, "/home/user/Music/Artist/Album/Track.mp3");
    const StopRequest yes = [] { return true; };
    for (const auto& [kind, extension] : kinds) {
        const std::string path = dir / (std::string("list") + extension);
        test::writeFile(path, playlist(kind, many));
        EntryList list{"old"};
        std::string reason;
        EXPECT_EQ(read(path, list, &reason, yes), ReadStatus::Stopped) << extension;
        EXPECT_EQ(reason, "Stopped");
        EXPECT_TRUE(list.empty()) << extension;

        EXPECT_EQ(read(path, list, &reason, [] { return false; }), ReadStatus::Read) << extension;
        EXPECT_EQ(list.size(), many.size()) << extension;
    }
}

// Each parser asks often while it goes: a stop asked for in the middle of a long text ends it there.
TEST(playlistreader_test, EveryParserStopsPartWay) {
    const EntryList many(100'000, "/home/user/Music/Artist/Album/Track.mp3");
    for (const auto& [kind, extension] : kinds) {
        const std::string text = playlist(kind, many);
        int asked = 0;
        const StopRequest third = [&asked] { return ++asked == 3; };
        StopCheck check(&third);
        const EntryList partial = parserOf(kind)(text, check);
        EXPECT_TRUE(check.stopped()) << extension;
        EXPECT_LT(partial.size(), many.size()) << extension;
    }
}
