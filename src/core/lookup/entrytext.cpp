#include "lookup/entrytext.h"

#include "lookup/entryspellings.h"
#include "text/percent.h"
#include "text/utf8.h"

namespace carrytune {

std::string displayedEntry(std::string_view entry, EntrySpelling rule, const CodePage* codePage) {
    const auto read = codePage != nullptr ? codePage->toUtf8(entry) : std::nullopt;
    std::string text = read.value_or(std::string(entry));
    if (readsPercentDecoded(text, rule)) {
        // Escapes stand for UTF-8 bytes in today's URLs, and for the playlist's code page in older ones.
        std::string decoded = percentDecoded(text);
        if (isUtf8(decoded)) {
            return decoded;
        }
        if (codePage != nullptr) {
            if (auto inCodePage = codePage->toUtf8(percentDecoded(entry))) {
                return std::move(*inCodePage);
            }
        }
    }
    return text;
}

} // namespace carrytune
