// What every kind of playlist shares: the choice of reader, the text's encoding, the size limit, a stop.

#include "fs/unique_fd.h"
#include "playlist/playlistfile.h"
#include "playlist/plsreader.h"
#include "playlist/wplreader.h"
#include "tempdir.h"
#include "text/codepage.h"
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

// The playlist at path read with readPlaylist, its kind by its extension.
Expected<Playlist> readWithCodePage(const std::string& path, std::string_view codePage = {}) {
    const PlaylistKind* kind = playlistKindOf(path);
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (kind == nullptr || !fd || ::fstat(fd.get(), &st) != 0) {
        ADD_FAILURE() << "cannot open " << path;
        return fail(Failure::of(Failure::Kind::Other, "cannot open"));
    }
    return readPlaylist(fd.get(), st, *kind, codePage);
}

// Each entry read in the code page, as UTF-8.
std::vector<std::string> inUtf8(const Playlist& playlist) {
    const auto codePage = CodePage::open(playlist.codePage);
    std::vector<std::string> decoded;
    for (const auto entry : playlist.entries) {
        decoded.push_back(codePage ? codePage->toUtf8(entry).value_or("(not text)") : std::string(entry));
    }
    return decoded;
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

// A playlist written in a legacy code page keeps its bytes, also where its code page is found: an XML
// playlist's entries are written back in the code page they were read in.
TEST(playlistfile_test, EveryKindKeepsTheBytesOfALegacyCodePage) {
    const EntryList entries{"\xE9t\xE9.mp3", "\xCF\xF0\xE8\xE2\xE5\xF2.mp3"}; // Latin-1, Windows-1251
    test::TempDir dir;
    for (const auto& [kind, extension] : everyKind()) {
        const std::string path = dir / (std::string("list") + extension);
        test::writeFile(path, playlist(kind, entries));
        const auto list = read(path);
        ASSERT_TRUE(list) << extension;
        EXPECT_EQ(*list, entries) << extension;
        const auto withCodePage = readWithCodePage(path);
        ASSERT_TRUE(withCodePage) << extension;
        EXPECT_EQ(withCodePage->entries, entries) << extension;
        EXPECT_FALSE(withCodePage->codePage.empty()) << extension;
    }
}

// The fixtures, each in a code page, read as written; their entries read in that code page are the names of
// the files beside them.
TEST(playlistfile_test, ReadsTheCodePageOfEachFixture) {
    const std::string data = CARRYTUNE_TEST_DATA "/codepages/";
    struct FixtureCase {
        std::string playlist;
        std::string codePage;
        std::vector<std::string> entries; // in UTF-8
    };
    for (const auto& c : std::vector<FixtureCase>{
             {"cp1251.m3u",
              "WINDOWS-1251",
              {"Музыка\\Кино - Группа крови.mp3", "Музыка\\Сплин - Выхода нет.mp3"}},
             {"cp866.m3u", "IBM866", {"Музыка\\ДДТ - Осень.mp3", "Музыка\\Кино - Группа крови.mp3"}},
             {"koi8r.m3u", "KOI8-R", {"Музыка/Сплин - Выхода нет.mp3", "Музыка/ДДТ - Осень.mp3"}},
             {"cp1252.pls",
              "WINDOWS-1252",
              {"Musique\\Café del Mar - Señor.mp3", "Musique\\Björk - Jóga.mp3"}},
             {"windows-1251.xspf",
              "WINDOWS-1251",
              {"Музыка/Кино - Группа крови.mp3", "Музыка/Сплин%20-%20Выхода%20нет.mp3",
               "Музыка/ДДТ - Осень.mp3"}}, // "&#1044;" is Д, written back in CP1251
         }) {
        const auto read = readWithCodePage(data + c.playlist);
        ASSERT_TRUE(read) << c.playlist;
        EXPECT_EQ(read->codePage, c.codePage) << c.playlist;
        EXPECT_EQ(inUtf8(*read), c.entries) << c.playlist;
    }
}

// The code page asked for replaces the one the text shows, and the name of UTF-8 asks for none; a byte order
// mark still decides, and a code page iconv can't read fails the reading.
TEST(playlistfile_test, TheCodePageAskedForWinsOverTheTextsButNotOverAMark) {
    test::TempDir dir;
    const std::string cp1251 = "\xCA\xE8\xED\xEE.mp3\r\n"; // Кино.mp3
    struct AskedCase {
        std::string bytes;
        std::string asked;
        std::string codePage; // or the failure's text
    };
    for (const auto& c : std::vector<AskedCase>{
             {cp1251, "", "WINDOWS-1251"},
             {cp1251, "koi8-r", "KOI8-R"},
             {cp1251, "UTF-8", ""},
             {"\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE.mp3\r\n", "cp1251", "CP1251"}, // UTF-8, but as asked
             {test::utf16("a.mp3\r\n"), "cp1251", ""},
             {"\xEF\xBB\xBF" + cp1251, "cp1251", ""},
             {cp1251, "x-bogus", "unknown code page: x-bogus"},
         }) {
        test::writeFile(dir / "list.m3u", c.bytes);
        const auto read = readWithCodePage(dir / "list.m3u", c.asked);
        EXPECT_EQ(read ? read->codePage : read.error().text, c.codePage) << c.asked;
    }
}

// An XML playlist in a code page is parsed as XML; one that holds a character its code page lacks keeps its
// entries in UTF-8, and one that is not text in its code page, or not well-formed, is scanned as before.
TEST(playlistfile_test, AnXmlPlaylistInACodePageIsReadAsXml) {
    test::TempDir dir;
    const auto xspf = [](const std::string& declaration, const std::string& body) {
        return declaration + "<playlist xmlns=\"http://xspf.org/ns/0/\"><trackList>" + body +
               "</trackList></playlist>";
    };
    const std::string declared = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";
    const std::string kino = "\xCA\xE8\xED\xEE";
    struct XmlCase {
        std::string name;
        std::string bytes;
        std::string codePage;
        EntryList entries;
    };
    for (const auto& c : std::vector<XmlCase>{
             // a location in a comment and one in a CDATA section: only a parser tells them apart
             {"parsed",
              xspf(declared, "<!-- <track><location>x" + kino +
                                 "</location></track> -->"
                                 "<track><location><![CDATA[" +
                                 kino + "&.mp3]]></location></track>"),
              "WINDOWS-1251",
              {kino + "&.mp3"}},
             {"a character the code page lacks",
              xspf(declared, "<track><location>" + kino + "&#x4E2D;.mp3</location></track>"),
              "",
              {"\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE\xE4\xB8\xAD.mp3"}},
             {"not text in the code page",
              xspf(declared, "<track><location>" + kino + "\x98.mp3</location></track>"),
              "WINDOWS-1251",
              {kino + "\x98.mp3"}},
             {"not well-formed",
              xspf(declared, "<track><location>" + kino + ".mp3</location></track><track>"),
              "WINDOWS-1251",
              {kino + ".mp3"}},
         }) {
        test::writeFile(dir / "list.xspf", c.bytes);
        const auto read = readWithCodePage(dir / "list.xspf");
        ASSERT_TRUE(read) << c.name;
        EXPECT_EQ(read->codePage, c.codePage) << c.name;
        EXPECT_EQ(read->entries, c.entries) << c.name;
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
