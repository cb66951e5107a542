#pragma once
// The PLS reader.

#include "base/stopcheck.h"
#include "playlist/entrylist.h"

#include <string>
#include <string_view>

namespace carrytune {

// The entries of a PLS playlist's text: the value of every key FileN (N decimal digits, leading zeros
// allowed) of section "playlist", in increasing N, not file order; a gap in the numbers does not end the
// list, and of two keys of one number the first counts. Other keys and sections are ignored; NumberOfEntries
// is not trusted. The INI rules are those of IniFile. "[playlist]\nFile3=c\nFile1=a\n" -> {"a", "c"}. stop is
// told of the lines gone through; once it stops, the answer is what was found so far.
EntryList parsePlsText(std::string_view text, StopCheck& stop);
EntryList parsePlsText(std::string_view text);

// The same entries with their details: the values of TitleN (the title; empty is none) and LengthN (the
// duration in seconds; a negative one is none) of the same N as the entry's FileN, by the same rules.
// "[playlist]\nFile1=a.mp3\nTitle1=A - B\nLength1=215\n" -> {"a.mp3", title "A - B", 215000 ms}.
EntryList parsePlsTextWithDetails(std::string_view text, StopCheck& stop);
EntryList parsePlsTextWithDetails(std::string_view text);

// The PLS reader's contract: when FileName names no existing file (see fileExists), answers false and
// leaves List as it was. Otherwise List is replaced: with the entries, possibly none, and true; or, when the
// file can't be read (not a regular file, an I/O error, over maxPlaylistSize), with nothing, and false.
bool ReadPlsFile(const std::string& FileName, EntryList& List);

} // namespace carrytune
