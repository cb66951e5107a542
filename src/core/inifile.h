#pragma once
// Values of an INI file, read in one pass.
//
// Rules, those that PLS files were written for: a "[name]" line opens a section; "name=value" splits at the
// first "="; blanks (spaces and tabs) around names and values are trimmed; a value wrapped in a matching pair of
// double or single quotes loses them; a line starting with ";" is a comment; lines of any other shape are
// skipped. Section and key names match regardless of ASCII case; the first section of a name counts, and in it
// the first key of a name. CR LF, LF and CR end lines; a UTF-8 byte order mark at the start is skipped.
// Lines before the first section belong to no section and can't be asked for.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace carrytune {

class IniFile {
public:
    // Takes the file's bytes and indexes them; asking for values then costs no further reading.
    explicit IniFile(std::string bytes);

    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // The value of key in section, or nothing when the section or the key is missing. The view lives as long
    // as this object.
    std::optional<std::string_view> value(std::string_view section, std::string_view key) const;

private:
    using Keys = std::unordered_map<std::string, std::string_view>;

    std::string m_bytes;
    std::unordered_map<std::string, Keys> m_sections; // by lowered name
};

} // namespace carrytune
