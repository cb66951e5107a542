// libFuzzer target: a list of entries with titles and durations from any bytes, written as every kind and
// read back with that kind's reader. Whatever the bytes, this must not crash, trip a sanitizer or take long,
// and every entry not left out must read back as itself (as the lookup reads it: perhaps "./" before it or
// percent-escaped), in order, with its duration (in whole seconds where the kind writes seconds) and, when
// the kind can carry it unchanged, its title.
//
// The bytes: records separated by NUL, each entry, title and duration byte separated by the byte 0x01.

#include "playlist/playlistkind.h"
#include "text/percent.h"
#include "text/utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using carrytune::EntryList;

// Splits text at each separator.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

EntryList listOf(std::string_view bytes) {
    EntryList list;
    for (const std::string_view record : split(bytes, '\0')) {
        const auto fields = split(record, '\x01');
        list.push_back(fields[0]);
        if (fields.size() > 1) {
            list.setTitleOfLast(fields[1]);
        }
        if (fields.size() > 2 && !fields[2].empty()) {
            list.setDurationOfLast(static_cast<unsigned char>(fields[2][0]) * std::uint64_t{1234});
        }
    }
    return list;
}

// A title every kind carries as it is: UTF-8 with no control character, no U+FFFE or U+FFFF, no blank or
// quote at either end.
bool isPlainTitle(std::string_view title) {
    if (title.empty() || title.front() == ' ' || title.back() == ' ' || title.front() == '"' ||
        title.front() == '\'') {
        return false;
    }
    for (std::size_t at = 0; at < title.size();) {
        const auto c = carrytune::decodeUtf8(title, at);
        if (c.length == 0 || c.cp < 0x20 || c.cp == 0x7F || c.cp == 0xFFFE || c.cp == 0xFFFF) {
            return false;
        }
        at += c.length;
    }
    return true;
}

void check(const carrytune::PlaylistKind& kind, const EntryList& tracks) {
    const auto written = kind.write(tracks, "fuzz");
    carrytune::StopCheck never;
    const EntryList read = kind.parseWithDetails(written.text, never);
    if (read.size() + written.leftOut.size() != tracks.size()) {
        std::abort();
    }
    const bool seconds = kind.name == "M3U" || kind.name == "PLS";
    std::size_t skipped = 0;
    for (std::size_t i = 0, j = 0; i < tracks.size(); ++i) {
        if (skipped < written.leftOut.size() && written.leftOut[skipped] == i) {
            ++skipped;
            continue;
        }
        const std::string_view entry = tracks[i];
        const std::string_view back = read[j];
        if (back != entry && back != "./" + std::string(entry) && carrytune::percentDecoded(back) != entry) {
            std::abort();
        }
        const auto duration = tracks.duration(i);
        const auto expected = duration && seconds ? std::optional((*duration + 500) / 1000 * 1000) : duration;
        if (read.duration(j) != expected) {
            std::abort();
        }
        if (isPlainTitle(tracks.title(i)) && read.title(j) != tracks.title(i)) {
            std::abort();
        }
        ++j;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const EntryList tracks = listOf(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& kind : carrytune::playlistKinds()) {
        check(kind, tracks);
    }
    return 0;
}
