#pragma once
// The text of a playlist file, whatever its kind.
//
// A file that starts with a UTF-16 byte order mark (FF FE little-endian, FE FF big-endian) is UTF-16: it is
// decoded to UTF-8 and the mark dropped; a surrogate without its partner and an odd byte at the end each
// become U+FFFD. A UTF-8 byte order mark (EF BB BF) is dropped. Any other bytes stay as they are: no code
// page is converted, so a playlist written in a legacy code page keeps its bytes.
// "\xFF\xFEa\0\xE9\0" -> "a\xC3\xA9"; "\xEF\xBB\xBFa" -> "a"; "\xE9t\xE9" -> "\xE9t\xE9".

#include "base/stopcheck.h"

#include <string>
#include <string_view>

namespace carrytune {

// The text of a file's bytes: a view into bytes, which is first replaced by its UTF-8 form when it is UTF-16
// (the UTF-16 form is freed). stop is told of the work done; when it stops, bytes is emptied and the answer
// is empty.
std::string_view playlistText(std::string& bytes, StopCheck& stop);

// The same without a stop.
std::string_view playlistText(std::string& bytes);

// True when bytes start with a byte order mark, UTF-16 or UTF-8: their text is Unicode, in no code page.
bool hasByteOrderMark(std::string_view bytes);

} // namespace carrytune
