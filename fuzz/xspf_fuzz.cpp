// libFuzzer target: an XSPF playlist from any bytes, decoded as a playlist file's bytes are (UTF-16 and byte
// order marks) and parsed, with details and without. Whatever the bytes, this must not crash, trip a
// sanitizer or take long, and the details must not change the entries.

#include "playlist/xspfreader.h"
#include "text/textencoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string_view text = carrytune::playlistText(bytes);
    const auto entries = carrytune::parseXspfText(text);
    // Details never change the entries.
    if (!(carrytune::parseXspfTextWithDetails(text) == entries)) {
        std::abort();
    }
    return 0;
}
