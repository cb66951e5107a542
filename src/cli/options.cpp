/*
 * Turns the command line into an Arguments value and builds the help text, both from one constant
 * table of options. parseArguments walks argv from left to right, hands what looks like an option
 * to parseOption and keeps the rest as operands. parseOption finds the table row, settles whether
 * a value is present as the row demands, and calls the row's apply, which checks the value and
 * sets a field. The first failure ends the parse and goes back to the caller as a text. usageText
 * takes its option lines from the same table through optionLines, so a new row is both parsed and
 * shown.
 */
#include "options.h"

#include "playlist/playlistkind.h"
#include "text/codepage.h"

#include <optional>
#include <span>
#include <string_view>

namespace carrytune::cli {
namespace {

// How parseOption treats a value: None refuses "=VALUE", Required takes "=VALUE" or else the next
// argument, and Optional takes "=VALUE" alone and never consumes the next argument.
enum class Value { None, Required, Optional };

// The text carries no program name or line break, because main puts "carrytune-cli: " before it
// and the usage line after it.
Failure usageError(std::string text) {
    return Failure::of(Failure::Kind::Other, std::move(text));
}

// One row of the table. The views point at string literals, so they stay valid for the whole run.
struct Option {
    char shortName; // 0 for none
    std::string_view longName;
    Value value;
    std::string_view valueName; // "FORMAT"
    // Line breaks are placed by hand: optionLines indents each line but does not wrap long ones.
    std::string_view help;      // one or more lines, each without a line break at its end
    // Applies the option with its value (none for Value::None, and for Value::Optional when not given).
    Expected<void> (*apply)(Arguments& arguments, std::optional<std::string_view> value);
};

// The help shows the rows in this order. The lambdas capture nothing, which lets them convert to
// the plain function pointer in apply. Repeating an option is harmless: a flag stays set and a
// later value replaces the earlier one, so --encoding=CP866 --encoding=CP1251 leaves CP1251.
constexpr Option options[] = {
    {'h',
     "help",
     Value::None,
     {},
     "show this help and exit",
     [](Arguments& a, std::optional<std::string_view>) -> Expected<void> {
         a.help = true;
         return {};
     }},
    {'V',
     "version",
     Value::None,
     {},
     "show the version and exit",
     [](Arguments& a, std::optional<std::string_view>) -> Expected<void> {
         a.version = true;
         return {};
     }},
    {0,
     "dry-run",
     Value::None,
     {},
     "print what a run would do and write nothing:\n"
     "each entry that would be copied (and its\n"
     "size), is there or would fail (and why), the\n"
     "bytes to copy, the free space, and whether\n"
     "it fits",
     [](Arguments& a, std::optional<std::string_view>) -> Expected<void> {
         a.run.dryRun = true;
         return {};
     }},
    {0,
     "verify",
     Value::None,
     {},
     "read each copy back from the device once it\n"
     "is there and compare it with its source; a\n"
     "copy that differs is removed and reported (a\n"
     "stick that fails or is smaller than it\n"
     "claims)",
     [](Arguments& a, std::optional<std::string_view>) -> Expected<void> {
         a.run.verify = true;
         return {};
     }},
    {0, "encoding", Value::Required, "CODEPAGE",
     "read the playlist in code page CODEPAGE\n"
     "(CP1251, CP866, KOI8-R, CP1252, ...) instead\n"
     "of the one found from its text; UTF-8: read it\n"
     "as UTF-8",
     [](Arguments& a, std::optional<std::string_view> value) -> Expected<void> {
         // Reading *value without a test relies on parseOption, which never calls apply for a
         // Required row without a value. UTF-8 names are let through before CodePage::open is
         // asked. The opened code page serves only as a check, so that a bad name fails before any
         // copying starts; the run gets the name.
         if (!namesUtf8(*value)) {
             if (auto codePage = CodePage::open(*value); !codePage) {
                 return fail(usageError(std::move(codePage.error().text)));
             }
         }
         a.run.codePage = std::string(*value);
         return {};
     }},
    {0, "music-folder", Value::Required, "DIR",
     "also look for entries on a Windows drive or\n"
     "share (E:\\Music\\a.mp3) below DIR\n"
     "(DIR/Music/a.mp3)",
     [](Arguments& a, std::optional<std::string_view> value) -> Expected<void> {
         // An empty value can arrive as "--music-folder=" or as an empty next argument. Whether
         // the folder exists is not checked here.
         if (value->empty()) {
             return fail(usageError("option --music-folder needs a folder"));
         }
         a.run.musicFolder = std::string(*value);
         return {};
     }},
    // Playlist writing, destination names and folders.
    {0, "write-playlist", Value::Optional, "FORMAT",
     "after the copies, write the playlist into\n"
     "DESTINATION, naming the copies: FORMAT m3u8\n"
     "(the default: party.pls gives party.m3u8) or\n"
     "same (the playlist's own kind); a file of that\n"
     "name carrytune did not write is left as it is.\n"
     "Example: --write-playlist=same",
     [](Arguments& a, std::optional<std::string_view> value) -> Expected<void> {
         // No value means m3u8, but "--write-playlist=" gives a value that is present and empty,
         // so it reaches the failure below. In "--write-playlist same" the word "same" becomes an
         // operand, since an Optional value must follow "=".
         if (!value || *value == "m3u8") {
             a.run.writePlaylist = PlaylistWriting::M3u8;
         } else if (*value == "same") {
             a.run.writePlaylist = PlaylistWriting::Same;
         } else {
             return fail(
                 Failure::of(Failure::Kind::Other,
                             "option --write-playlist takes m3u8 or same, not " + std::string(*value)));
         }
         return {};
     }},
    {0,
     "number",
     Value::None,
     {},
     "put each file's position in the playlist\n"
     "before its name (01 - a.mp3), so a device that\n"
     "plays by name plays the playlist's order",
     [](Arguments& a, std::optional<std::string_view>) -> Expected<void> {
         a.run.number = true;
         return {};
     }},
    {0,
     "safe-names",
     Value::None,
     {},
     "name files as every FAT, exFAT and NTFS stick\n"
     "takes them: <>:\"\\|?* become _, trailing dots\n"
     "and spaces go, CON.mp3 becomes CON_.mp3, long\n"
     "names are cut; two files of one name become\n"
     "a.mp3 and a (2).mp3",
     [](Arguments& a, std::optional<std::string_view>) -> Expected<void> {
         a.run.safeNames = true;
         return {};
     }},
    {0,
     "folder-per-playlist",
     Value::None,
     {},
     "put each playlist's files into a folder named\n"
     "after it (party.pls: DESTINATION/party), its\n"
     "written playlist in there with them",
     [](Arguments& a, std::optional<std::string_view>) -> Expected<void> {
         a.run.folderPerPlaylist = true;
         return {};
     }},
};

// Names must match whole and in the same case: "--verif" finds nothing. The pointer refers to the
// constant table, so it never dangles.
const Option* findLong(std::string_view name) {
    for (const Option& option : options) {
        if (option.longName == name) {
            return &option;
        }
    }
    return nullptr;
}

// The test for 0 keeps rows without a short name from matching.
const Option* findShort(char name) {
    for (const Option& option : options) {
        if (option.shortName != 0 && option.shortName == name) {
            return &option;
        }
    }
    return nullptr;
}

// "--name", "--name=VALUE", "-n": the option, and its value when one is given with it or needed next.
Expected<void> parseOption(Arguments& arguments, std::span<const char* const> args, std::size_t& at) {
    const std::string_view arg = args[at];
    const bool isLong = arg.starts_with("--");
    const std::string_view body = arg.substr(isLong ? 2 : 1);
    // The first "=" splits name from value, so "--music-folder=/a=b" gives the value "/a=b". Short
    // options are not split.
    const auto equals = isLong ? body.find('=') : std::string_view::npos;
    const std::string_view name = body.substr(0, equals);
    // A short option must be exactly one character: "-hV" is reported as unknown, not read as -h
    // and -V.
    const Option* option = isLong ? findLong(name) : (name.size() == 1 ? findShort(name[0]) : nullptr);
    if (option == nullptr) {
        return fail(usageError("unknown option " + std::string(arg)));
    }
    std::optional<std::string_view> value;
    if (equals != std::string_view::npos) {
        value = body.substr(equals + 1);
    }
    // Messages name the option by its long form, whichever form was typed.
    const std::string shown = "--" + std::string(option->longName);
    if (option->value == Value::None && value) {
        return fail(usageError("option " + shown + " takes no value"));
    }
    if (option->value == Value::Required && !value) {
        if (at + 1 >= args.size()) {
            return fail(usageError("option " + shown + " needs a value"));
        }
        // Advances the caller's index, so the value is not parsed again as an argument. It is
        // taken whatever it looks like: "--encoding --verify" makes "--verify" the value.
        value = args[++at];
    }
    return option->apply(arguments, value);
}

// "  -h, --help     show this help and exit", the help aligned after the longest option.
std::string optionLines() {
    const auto title = [](const Option& option) {
        std::string text;
        if (option.shortName != 0) {
            text.append(1, '-').append(1, option.shortName).append(", ");
        } else {
            text.append("    ");
        }
        text.append("--").append(option.longName);
        if (option.value == Value::Required) {
            text.append(" ").append(option.valueName);
        } else if (option.value == Value::Optional) {
            text.append("[=").append(option.valueName).append("]");
        }
        return text;
    };
    // The width has to be known before any line is built. The longest title is now "
    // --write-playlist[=FORMAT]", 29 characters.
    std::size_t width = 0;
    for (const Option& option : options) {
        width = std::max(width, title(option).size());
    }
    std::string lines;
    for (const Option& option : options) {
        std::string head = "  " + title(option);
        // Two blanks stand before the title and at least two after it, hence 4: with a width of 29
        // the help starts after 33 characters. The resize only pads, since the head is at most
        // width + 2 long.
        head.resize(width + 4, ' ');
        std::string_view help = option.help;
        // The test of first prints the option's title even when its help is empty. Later lines get
        // blanks in place of the title.
        for (bool first = true; !help.empty() || first; first = false) {
            const auto end = help.find('\n');
            lines += (first ? head : std::string(width + 4, ' ')) + std::string(help.substr(0, end)) + "\n";
            help = end == std::string_view::npos ? std::string_view() : help.substr(end + 1);
        }
    }
    return lines;
}

} // namespace

Expected<Arguments> parseArguments(int argc, const char* const* argv) {
    // Clamping at 0 keeps a negative argc from turning into a huge size.
    const std::span<const char* const> args(argv, static_cast<std::size_t>(std::max(argc, 0)));
    Arguments arguments;
    bool optionsEnded = false;
    // Starts at 1 to skip the program's name. Parsing goes on after --help, so "--help --bogus"
    // fails instead of showing the help.
    for (std::size_t at = 1; at < args.size(); ++at) {
        const std::string_view arg = args[at];
        // Only the first "--" is dropped; a second one is an operand.
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg.size() > 1 && arg.front() == '-') {
            // The index goes by reference, because parseOption moves it past a value taken from
            // the next argument.
            if (auto parsed = parseOption(arguments, args, at); !parsed) {
                return fail(std::move(parsed.error()));
            }
        } else {
            // A lone "-" also lands here. The number of operands is left to main, which needs at
            // least two but must first let --help and --version through without them.
            arguments.operands.emplace_back(arg);
        }
    }
    return arguments;
}

// The first line must stay a complete usage line, because main prints the text up to the first
// line break after a command line error. The exit statuses listed at the end repeat main's
// constants by hand, so a change to either must be made in both.
std::string usageText() {
    return "Usage: carrytune-cli [OPTION]... PLAYLIST... DESTINATION\n"
           "Copy every file that a playlist names into the folder DESTINATION. A playlist\n"
           "may be " +
           playlistKindList() +
           ".\n"
           "\n"
           "A file already in DESTINATION is never overwritten. Each entry that names no\n"
           "file is reported as \"Err: \" and the entry. The summary line that closes the\n"
           "output is in Russian by design: \"Всего F файлов из N\" means \"F of N files\":\n"
           "F entries whose file is in DESTINATION now (copied, or its copy there already)\n"
           "of N read. A different file of an entry's name is left as it is and reported.\n"
           "Relative entries are taken from the folder that holds the playlist.\n"
           "An entry on a Windows drive or share (E:\\Music\\a.mp3, \\\\nas\\music\\a.mp3)\n"
           "is looked for by its path below the drive (Music/a.mp3) in the playlist's\n"
           "folder and each folder above it, then below --music-folder. A playlist in a\n"
           "code page (CP1251, CP866, KOI8-R, CP1252, ...) is read as such: its code page\n"
           "is found from its text, unless --encoding names it. Several playlists are\n"
           "copied one after the other, each with its own summary line; a file they\n"
           "share is copied once (once per folder with --folder-per-playlist).\n"
           "\n" +
           optionLines() +
           "\n"
           "Examples:\n"
           "  carrytune-cli --dry-run party.m3u /media/stick\n"
           "      print what would be copied and whether it fits; write nothing\n"
           "  carrytune-cli --verify party.m3u /media/stick\n"
           "      copy, then read each copy back from the stick and compare\n"
           "  carrytune-cli --write-playlist --number --safe-names \\\n"
           "           party.pls road.m3u /media/stick\n"
           "      copy two playlists, numbered, with names every stick takes, and\n"
           "      write each playlist beside its copies\n"
           "\n"
           "Exit status: 0 all entries found and copied, 1 some \"Err: \" lines, 2 the run\n"
           "could not start (as for a read-only destination, or one with room for none of\n"
           "the files), 3 the output could not be written, 4 stopped because the\n"
           "destination was no longer mounted, 130 stopped by Ctrl-C; with several\n"
           "playlists, the worst of theirs.\n";
}

} // namespace carrytune::cli
