#include "inifile.h"

#include "paths.h"

namespace carrytune {
namespace {

std::string_view trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string_view unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// The text's lines by CR LF, LF and CR; unlike splitTextLines a NUL byte is an ordinary byte here.
template <typename Visit> void forEachLine(std::string_view text, Visit visit) {
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            visit(text.substr(start));
            return;
        }
        visit(text.substr(start, end - start));
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
}

} // namespace

IniFile::IniFile(std::string bytes) : m_bytes(std::move(bytes)) {
    std::string_view text(m_bytes);
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    Keys* current = nullptr; // null before the first section and inside a repeated one
    forEachLine(text, [&](std::string_view rawLine) {
        const auto line = trimBlanks(rawLine);
        if (line.empty() || line.front() == ';') {
            return;
        }
        if (line.front() == '[') {
            const auto close = line.find(']');
            if (close == std::string_view::npos) {
                return;
            }
            auto [where, inserted] = m_sections.try_emplace(lowerCase(trimBlanks(line.substr(1, close - 1))));
            current = inserted ? &where->second : nullptr;
            return;
        }
        const auto equals = line.find('=');
        if (current == nullptr || equals == std::string_view::npos) {
            return;
        }
        current->try_emplace(lowerCase(trimBlanks(line.substr(0, equals))),
                             unquote(trimBlanks(line.substr(equals + 1))));
    });
}

std::optional<std::string_view> IniFile::value(std::string_view section, std::string_view key) const {
    const auto foundSection = m_sections.find(lowerCase(section));
    if (foundSection == m_sections.end()) {
        return std::nullopt;
    }
    const auto foundKey = foundSection->second.find(lowerCase(key));
    if (foundKey == foundSection->second.end()) {
        return std::nullopt;
    }
    return foundKey->second;
}

} // namespace carrytune
