#pragma once
// Values of an INI file, read in one pass.
//
// Rules, those that PLS files were written for: a "[name]" line opens a section; "name=value" splits at the
// first "="; blanks (spaces and tabs) around names and values are trimmed; a value wrapped in a matching pair
// of double or single quotes loses them; a line starting with ";" is a comment; lines of any other shape are
// skipped. Section and key names match regardless of ASCII case; the first section of a name counts, and in
// it the first key of a name. CR LF, LF and CR end lines; a UTF-8 byte order mark at the start is skipped.
// Lines before the first section belong to no section and can't be asked for.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace carrytune {

class IniFile {
public:
    // Takes the file's bytes and indexes their lines; asking for values then reads nothing more.
    explicit IniFile(std::string bytes);

    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // The value of key in section, or nothing when the section or the key is missing. Reads through the
    // section: for a handful of lookups; to go through many keys use forEachKey. The view lives as long as
    // this object.
    std::optional<std::string_view> value(std::string_view section, std::string_view key) const;

    // Calls visit(key, value) for every key line of section, in file order, keys lowered to ASCII small
    // letters. A key written twice is visited twice: the first visit is the one that counts.
    template <typename Visit> void forEachKey(std::string_view section, Visit visit) const {
        if (const Section* found = findSection(section)) {
            forEachLine(found->body, [&](std::string_view line) {
                if (const auto key = parseKeyLine(line)) {
                    visit(key->first, key->second);
                }
            });
        }
    }

private:
    struct Section {
        std::string_view name; // lowered in place in m_bytes
        std::string_view body; // the lines up to the next section's header
    };

    // Calls visit with every line of text, without its line break.
    template <typename Visit> static void forEachLine(std::string_view text, Visit visit) {
        const std::size_t size = text.size();
        std::size_t start = 0;
        while (start < size) {
            std::size_t end = start;
            while (end < size && text[end] != '\n' && text[end] != '\r') {
                ++end;
            }
            visit(text.substr(start, end - start));
            start = end + (end + 1 < size && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
        }
    }

    // The trimmed key and value of a "key=value" line; nothing for a comment or a line without "=".
    static std::optional<std::pair<std::string_view, std::string_view>> parseKeyLine(std::string_view line);

    const Section* findSection(std::string_view name) const;

    std::string m_bytes;             // key and section names lowered in place
    std::vector<Section> m_sections; // the first section of each name only
};

} // namespace carrytune
