// libFuzzer target: XML character references decoded in any bytes. Decoding never makes text longer (no
// reference is shorter than what it stands for) and leaves text without "&" as it is.

#include "text/xmlrefs.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string decoded = carrytune::decodeXmlReferences(text);
    if (decoded.size() > text.size()) {
        std::abort();
    }
    if (text.find('&') == std::string_view::npos && decoded != text) {
        std::abort();
    }
    return 0;
}
