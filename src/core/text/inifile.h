#pragma once
// Values of an INI file, read in one pass.
//
// Rules, those that PLS files were written for: a "[name]" line opens a section; "name=value" splits at the
// first "="; blanks (spaces and tabs) around names and values are trimmed; a value wrapped in a matching pair
// of double or single quotes loses them; a line starting with ";" is a comment; lines of any other shape are
// skipped. Section and key names match regardless of ASCII case; the first section of a name counts, and in
// it the first key of a name. CR LF, LF and CR end lines; a UTF-8 byte order mark at the start is skipped.
// Lines before the first section belong to no section and can't be asked for.

#include "base/stopcheck.h"
#include "text/textfile.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace carrytune {

// True when a and b are the same but for the case of ASCII letters.
bool sameAsciiCaseless(std::string_view a, std::string_view b);

class IniFile {
public:
    // Indexes the sections of text, which must outlive this object, in one pass; asking for values then reads
    // nothing more. stop, when given, is told of the lines gone through; once it stops, the index ends there.
    explicit IniFile(std::string_view text, StopCheck* stop = nullptr);
    explicit IniFile(std::string&& text, StopCheck* stop = nullptr) = delete; // would not outlive this object

    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // The value of key in section, or nothing when the section or the key is missing. Reads through the
    // section: for a handful of lookups; to go through many keys use forEachKey. The view points into the
    // text.
    std::optional<std::string_view> value(std::string_view section, std::string_view key) const;

    // Calls visit(key, value) for every key line of section, in file order, keys as written (compare them
    // with sameAsciiCaseless). A key written twice is visited twice: the first visit is the one that counts.
    template <typename Visit> void forEachKey(std::string_view section, Visit visit) const {
        if (const auto found = m_sections.find(section); found != m_sections.end()) {
            forEachLine(found->second, [&](std::string_view line) {
                if (const auto key = parseKeyLine(line)) {
                    visit(key->first, key->second);
                }
            });
        }
    }

    // Calls visit with every line of text, without its line break.
    template <typename Visit> static void forEachLine(std::string_view text, Visit visit) {
        for (std::size_t start = 0; start < text.size();) {
            const auto [line, next] = lineAt(text, start);
            visit(line);
            start = next;
        }
    }

private:
    // Hashing and comparing names regardless of ASCII case, so a name is looked up as written.
    struct CaselessHash {
        std::size_t operator()(std::string_view name) const;
    };
    struct CaselessEqual {
        bool operator()(std::string_view a, std::string_view b) const { return sameAsciiCaseless(a, b); }
    };

    // The trimmed key and value of a "key=value" line; nothing for a comment or a line without "=".
    static std::optional<std::pair<std::string_view, std::string_view>> parseKeyLine(std::string_view line);

    // The body of the first section of each name: its lines up to the next section's header.
    std::unordered_map<std::string_view, std::string_view, CaselessHash, CaselessEqual> m_sections;
};

} // namespace carrytune
