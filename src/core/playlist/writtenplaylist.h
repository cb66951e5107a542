#pragma once
// What every playlist writer shares: the shape of its answer, the mark that every playlist this program
// writes carries, and the recognising of that mark.
//
// The mark is a comment line near the top, in the form the kind allows: "# Written by Carrytune ..." in M3U,
// "; Written by Carrytune ..." in PLS, "<!-- Written by Carrytune ... -->" in WPL and XSPF. A playlist that
// carries it is one the program may replace; any other file is left alone.

#include <climits>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace carrytune {

// A written playlist: its text, and the indexes of the entries it could not hold (an entry with a NUL byte,
// an empty one, one longer than a path, or one the kind has no way to write, such as a line break in a PLS value), left out of the
// text in the order they came, for the caller to report.
struct WrittenPlaylist {
    std::string text;
    std::vector<std::size_t> leftOut;
};

// The mark's words, the same in every kind; no "=" (a PLS reader would take the line for a key) and no "--"
// (which ends an XML comment).
constexpr std::string_view writtenMark =
    "Written by Carrytune, which replaces this file when it copies the playlist again";

// How many bytes from the start of a file isWrittenByCarrytune reads at most: a caller may read just that
// much of a file.
constexpr std::size_t writtenMarkSearch = 1024;

// True when one of the first four lines within the first writtenMarkSearch bytes of text (after a UTF-8 byte
// order mark) is a comment ("#", ";" or "<!--", then blanks) that starts with the words "Written by
// Carrytune" (then its end, a blank, "," or "-").
// "#EXTM3U\n# Written by Carrytune, ...\n" -> true; "#EXTM3U\na.mp3\n" -> false.
bool isWrittenByCarrytune(std::string_view text);

// True when a writer can hold entry at all, whatever the kind: not empty, no NUL byte, no longer than a path
// can be (a longer one names no file, and a reader would cut its escaped form).
inline bool isWritableEntry(std::string_view entry) {
    return !entry.empty() && entry.size() <= PATH_MAX && entry.find('\0') == std::string_view::npos;
}

} // namespace carrytune
