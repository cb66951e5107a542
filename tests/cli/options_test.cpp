// The command line's options as parsed, before any run.

#include "options.h"

#include <gtest/gtest.h>

using namespace carrytune;

namespace {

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
    for (const auto& c :
         {Case{{"a.pls", "dest"}, {"a.pls", "dest"}, false},
          Case{{"--", "-a.pls", "dest"}, {"-a.pls", "dest"}, false},
          Case{{"a.pls", "--", "--help"}, {"a.pls", "--help"}, false},
          Case{{"-", "dest"}, {"-", "dest"}, false}, // a lone "-" is an operand
          Case{{"a.pls", "--help", "dest"}, {"a.pls", "dest"}, true}, Case{{"-h"}, {}, true}}) {
        const auto parsed = parse(c.args);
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
    const auto is = [](PlaylistWriting writing, bool number, bool safeNames, bool folders) {
        RunOptions run;
        run.writePlaylist = writing;
        run.number = number;
        run.safeNames = safeNames;
        run.folderPerPlaylist = folders;
        return run;
    };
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
    for (const auto& c :
         {Case{{"--bogus", "x"}, "unknown option --bogus"}, Case{{"-x"}, "unknown option -x"},
          Case{{"-hV"}, "unknown option -hV"}, Case{{"--help=yes"}, "option --help takes no value"},
          Case{{"--write-playlist=pls"}, "option --write-playlist takes m3u8 or same, not pls"},
          Case{{"--number=2"}, "option --number takes no value"}}) {
        const auto parsed = parse(c.args);
        ASSERT_FALSE(parsed) << c.why;
        EXPECT_EQ(parsed.error().text, c.why);
    }
}

TEST(options_test, TheHelpListsEveryOptionAndTheKinds) {
    const std::string help = cli::usageText();
    for (const char* part :
         {"Usage: carrytune-cli [OPTION]... PLAYLIST... DESTINATION\n",
          "PLS (.pls), WPL (.wpl), M3U (.m3u, .m3u8) or XSPF (.xspf)",
          "  -h, --help                     show this help and exit\n",
          "  -V, --version                  show the version and exit\n",
          "      --write-playlist[=FORMAT]  after the copies", "      --number                   put each",
          "      --safe-names               name files", "      --folder-per-playlist      put each",
          "Example: carrytune-cli --write-playlist"}) {
        EXPECT_NE(help.find(part), std::string::npos) << part;
    }
}
