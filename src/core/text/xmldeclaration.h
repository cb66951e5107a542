#pragma once
// The encoding an XML text's declaration names: <?xml version="1.0" encoding="windows-1251"?> at its start.

#include <string_view>

namespace carrytune {

// The value of the encoding in the XML declaration text starts with (blanks before it allowed), as written;
// empty when text starts with no declaration, or one that names no encoding or is not closed within its first
// KiB. "<?xml version='1.0' encoding='KOI8-R'?><a/>" -> "KOI8-R"; "<?wpl version=\"1.0\"?>" -> "".
std::string_view declaredXmlEncoding(std::string_view text);

} // namespace carrytune
