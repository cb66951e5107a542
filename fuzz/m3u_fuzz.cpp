// libFuzzer target: an M3U playlist from any bytes, decoded as a playlist file's bytes are (UTF-16 and byte
// order marks) and parsed. Whatever the bytes, this must not crash, trip a sanitizer or take long,
// and the entries must be what the reader promises, with details or without.

#include "playlist/m3ureader.h"
#include "text/textencoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string_view text = carrytune::playlistText(bytes);
    const auto entries = carrytune::parseM3uText(text);
    // Entries are trimmed lines of the text: never empty, never a comment, never holding a line break.
    std::size_t total = 0;
    for (const auto& entry : entries) {
        total += entry.size();
        if (entry.empty() || entry.front() == '#' || entry.find_first_of("\r\n") != std::string::npos) {
            std::abort();
        }
    }
    if (total > text.size()) {
        std::abort();
    }
    // Details never change the entries.
    if (!(carrytune::parseM3uTextWithDetails(text) == entries)) {
        std::abort();
    }
    return 0;
}
