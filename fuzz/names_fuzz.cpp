// libFuzzer target: file names from any bytes, made ones every stick takes and given one each. Whatever the
// bytes, this must not crash, trip a sanitizer or take long; a cleaned name must be one no stick refuses,
// cleaned again unchanged, and every name given must be one no other file got, as a stick compares names.
//
// The bytes: names separated by NUL, each for a file of its own but for repeats, which are the same file.

#include "names/stickcase.h"
#include "names/stickname.h"
#include "names/uniquenames.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    carrytune::UniqueNames names;
    std::map<std::string, std::string> given; // name as a stick compares it -> the source name it went to
    for (std::size_t start = 0; start <= bytes.size();) {
        const auto end = std::min(bytes.find('\0', start), bytes.size());
        const std::string_view name = bytes.substr(start, end - start);
        start = end + 1;
        const std::string safe = carrytune::stickSafeName(name);
        if (carrytune::stickRefusal(safe) || carrytune::stickSafeName(safe) != safe) {
            std::abort();
        }
        // The same name is the same file: its inode stands for the name's hash.
        const carrytune::FileId file{1, static_cast<ino_t>(std::hash<std::string_view>()(name))};
        const std::string unique = names.claim(file, safe);
        if (carrytune::stickRefusal(unique)) {
            std::abort();
        }
        const auto [owner, isNew] = given.try_emplace(carrytune::stickUpperCase(unique), std::string(name));
        if (!isNew && owner->second != name) {
            std::abort(); // one name given to two files
        }
    }
    return 0;
}
