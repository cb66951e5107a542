// The command line's options as parsed, before any run.

#include "options.h"

#include <gtest/gtest.h>

using namespace carrytune;

namespace {

// Takes the vector by value, so the name put in front stays out of the caller's row, whose
// args.front() still labels failures. The operands expected below never include that name, so the
// parser must skip element 0. No null pointer follows the last argument: the count alone marks the
// end.
Expected<cli::Arguments> parse(std::vector<const char*> args) {
    args.insert(args.begin(), "carrytune-cli");
    return cli::parseArguments(static_cast<int>(args.size()), args.data());
}

} // namespace

TEST(options_test, OperandsAndTheEndOfOptions) {
    struct Case {
        std::vector<const char*> args;
        std::vector<std::string> operands;
        bool help;
    };
    // The first "--" ends the options and is dropped itself: after it "-a.pls" and "--help" are
    // operands, and help stays false. Before it, an option is recognised even between two
    // operands. A lone "-h" must parse although it leaves no operands.
    for (const auto& c :
         {Case{{"a.pls", "dest"}, {"a.pls", "dest"}, false},
          Case{{"--", "-a.pls", "dest"}, {"-a.pls", "dest"}, false},
          Case{{"a.pls", "--", "--help"}, {"a.pls", "--help"}, false},
          Case{{"-", "dest"}, {"-", "dest"}, false}, // a lone "-" is an operand
          Case{{"a.pls", "--help", "dest"}, {"a.pls", "dest"}, true}, Case{{"-h"}, {}, true}}) {
        const auto parsed = parse(c.args);
        // A failed ASSERT leaves the whole test, so later rows don't run; it has to come before
        // parsed-> is used, as a failed parse holds an error and no arguments.
        ASSERT_TRUE(parsed) << parsed.error().text;
        EXPECT_EQ(parsed->operands, c.operands);
        EXPECT_EQ(parsed->help, c.help);
    }
}

TEST(options_test, RunOptionsAreSetByTheirRows) {
    struct Case {
        std::vector<const char*> args;
        RunOptions run;
    };
    // Starts from a default RunOptions and sets the four fields compared below; the code page and
    // music folder are not looked at in this test.
    const auto is = [](PlaylistWriting writing, bool number, bool safeNames, bool folders) {
        RunOptions run;
        run.writePlaylist = writing;
        run.number = number;
        run.safeNames = safeNames;
        run.folderPerPlaylist = folders;
        return run;
    };
    // A bare --write-playlist means M3u8, and a format can be given only after "=". The first row
    // pins the defaults: no playlist written and all three switches off.
    for (const auto& c : {
             Case{{"a.pls", "d"}, is(PlaylistWriting::None, false, false, false)},
             Case{{"--write-playlist", "a.pls", "d"}, is(PlaylistWriting::M3u8, false, false, false)},
             Case{{"--write-playlist=m3u8", "a.pls", "d"}, is(PlaylistWriting::M3u8, false, false, false)},
             Case{{"--write-playlist=same", "a.pls", "d"}, is(PlaylistWriting::Same, false, false, false)},
             Case{{"--number", "--safe-names", "a.pls", "d"}, is(PlaylistWriting::None, true, true, false)},
             Case{{"a.pls", "--folder-per-playlist", "d"}, is(PlaylistWriting::None, false, false, true)},
         }) {
        const auto parsed = parse(c.args);
        ASSERT_TRUE(parsed) << parsed.error().text;
        EXPECT_EQ(parsed->run.writePlaylist, c.run.writePlaylist) << c.args.front();
        EXPECT_EQ(parsed->run.number, c.run.number) << c.args.front();
        EXPECT_EQ(parsed->run.safeNames, c.run.safeNames) << c.args.front();
        EXPECT_EQ(parsed->run.folderPerPlaylist, c.run.folderPerPlaylist) << c.args.front();
        // An optional value never takes the next argument: "a.pls" stays an operand.
        EXPECT_EQ(parsed->operands, (std::vector<std::string>{"a.pls", "d"}));
    }
}

TEST(options_test, WrongOptionsSayWhatIsWrong) {
    struct Case {
        std::vector<const char*> args;
        std::string why;
    };
    // Texts are compared whole, so rewording a message means changing its row. "-hV" is reported
    // as one unknown option, not split into -h and -V. A code page is checked during parsing, with
    // different errors for an unknown name and for a known page that can't be used. An empty value
    // after "=" counts as no folder.
    for (const auto& c :
         {Case{{"--bogus", "x"}, "unknown option --bogus"}, Case{{"-x"}, "unknown option -x"},
          Case{{"-hV"}, "unknown option -hV"}, Case{{"--help=yes"}, "option --help takes no value"},
          Case{{"--write-playlist=pls"}, "option --write-playlist takes m3u8 or same, not pls"},
          Case{{"--number=2"}, "option --number takes no value"},
          Case{{"a.pls", "--encoding"}, "option --encoding needs a value"},
          Case{{"--encoding", "cp1251x", "a.pls"}, "unknown code page: cp1251x"},
          Case{{"--encoding=UTF-16"}, "code page not read (it does not keep ASCII as it is): UTF-16"},
          Case{{"--music-folder="}, "option --music-folder needs a folder"}}) {
        const auto parsed = parse(c.args);
        ASSERT_FALSE(parsed) << c.why;
        EXPECT_EQ(parsed.error().text, c.why);
    }
}

TEST(options_test, TheHelpListsEveryOptionAndTheKinds) {
    const std::string help = cli::usageText();
    // Each part is searched for from the start of the text, so their order isn't checked. Parts
    // cut off mid-line leave the rest of the wording free to change.
    for (const char* part :
         {"Usage: carrytune-cli [OPTION]... PLAYLIST... DESTINATION\n",
          "PLS (.pls), WPL (.wpl), M3U (.m3u, .m3u8) or XSPF (.xspf)",
          "  -h, --help                     show this help and exit\n",
          "  -V, --version                  show the version and exit\n",
          "      --encoding CODEPAGE        read the playlist in code page CODEPAGE\n"
          "                                 (CP1251, CP866, KOI8-R, CP1252, ...) instead\n",
          "      --music-folder DIR         also look for entries on a Windows drive or\n",
          "      --write-playlist[=FORMAT]  after the copies", "      --number                   put each",
          "      --safe-names               name files", "      --folder-per-playlist      put each",
          "  carrytune-cli --write-playlist --number"}) {
        EXPECT_NE(help.find(part), std::string::npos) << part;
    }
    // Every line fits a terminal of 80 columns.
    for (std::size_t at = 0; at < help.size();) {
        // For a last line without a newline, end is npos and substr stops at the end of the text.
        const auto end = help.find('\n', at);
        const std::string line = help.substr(at, end - at);
        std::size_t columns = 0;
        for (const char c : line) {
            // UTF-8 continuation bytes have the top bits 10 and add 0; other bytes add 1. The
            // three bytes E2 80 A6 of "…" thus count as one column.
            columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80; // a character, not a byte
        }
        EXPECT_LE(columns, 80u) << line;
        // The + 1 steps over the newline; without it the next search would find the same one and
        // the loop would never end.
        at = end == std::string::npos ? help.size() : end + 1;
    }
}

// --encoding takes any code page the program reads, by any of its names, and UTF-8; --music-folder a folder.
TEST(options_test, TheCodePageAndTheMusicFolderGoToTheRun) {
    struct Case {
        std::vector<const char*> args;
        std::string codePage;
        std::string musicFolder;
    };
    // Both spellings of a value, after "=" or as the next argument, must give the same result.
    // Names are kept as typed: "cp1251" and "utf-8" stay in lower case. An option that isn't given
    // leaves its string empty.
    for (const auto& c :
         {Case{{"a.m3u", "dest"}, "", ""}, Case{{"--encoding", "cp1251", "a.m3u", "d"}, "cp1251", ""},
          Case{{"--encoding=KOI8-R", "a.m3u", "d"}, "KOI8-R", ""},
          Case{{"--encoding", "utf-8", "a.m3u", "d"}, "utf-8", ""},
          Case{{"--music-folder", "/media/E", "a.m3u", "d"}, "", "/media/E"},
          Case{{"--music-folder=E", "--encoding=CP866", "a.m3u", "d"}, "CP866", "E"}}) {
        const auto parsed = parse(c.args);
        ASSERT_TRUE(parsed) << parsed.error().text;
        EXPECT_EQ(parsed->run.codePage, c.codePage);
        EXPECT_EQ(parsed->run.musicFolder, c.musicFolder);
    }
}
