// libFuzzer target: an XSPF playlist from any bytes, decoded as a playlist file's bytes are (UTF-16 and byte
// order marks) and parsed. Whatever the bytes, this must not crash, trip a sanitizer or take long.

#include "playlist/xspfreader.h"
#include "text/textencoding.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto entries = carrytune::parseXspfText(carrytune::playlistText(bytes));
    (void)entries;
    return 0;
}
