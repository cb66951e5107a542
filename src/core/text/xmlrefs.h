#pragma once
// Decoding of XML character references in attribute values.

#include <string>
#include <string_view>

namespace carrytune {

// The text with the five predefined entity references (&amp; &lt; &gt; &quot; &apos;) and the numeric
// character references (&#NN; and &#xHH;, written out as UTF-8) replaced by what they stand for. A reference
// that is unknown, unterminated or names no Unicode scalar value (0, a surrogate, past U+10FFFF) stays as
// written. "a&amp;b" -> "a&b"; "&#233;" -> "\xC3\xA9"; "&nbsp;" -> "&nbsp;". Other bytes pass unchanged.
std::string decodeXmlReferences(std::string_view text);

} // namespace carrytune
