// libFuzzer target: an INI file from any bytes. Whatever the bytes, reading them must not crash, and a key's
// first visit must agree with a lookup of that key.

#include "text/inifile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const carrytune::IniFile ini(bytes);
    // Lookups read through the section: only the first few keys are checked, so a big input stays linear.
    // Keys come as written; names match regardless of ASCII case.
    int checked = 0;
    std::string seen;
    ini.forEachKey("playlist", [&](std::string_view key, std::string_view value) {
        std::string lowered(key);
        for (char& c : lowered) {
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        if (checked < 8 && seen.find("\n" + lowered + "\n") == std::string::npos) {
            ++checked;
            seen += "\n" + lowered + "\n";
            const auto found = ini.value("playlist", key);
            if (!found || *found != value) {
                std::abort();
            }
        }
    });
    (void)ini.value("PlayList", "NumberOfEntries");
    return 0;
}
