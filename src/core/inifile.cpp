#include "inifile.h"

#include "paths.h"

#include <algorithm>
#include <unordered_set>

namespace carrytune {
namespace {

std::string_view trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string_view unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// The name inside a "[name]" line, or nothing for any other line.
std::optional<std::string_view> sectionHeader(std::string_view line) {
    line = trimBlanks(line);
    if (line.empty() || line.front() != '[') {
        return std::nullopt;
    }
    const auto close = line.find(']');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    return trimBlanks(line.substr(1, close - 1));
}

// Names match regardless of ASCII case: they are lowered once, where they stand in the file's bytes.
void lowerInPlace(std::string& bytes, std::string_view name) {
    const auto first = static_cast<std::size_t>(name.data() - bytes.data());
    for (std::size_t i = first; i < first + name.size(); ++i) {
        if (bytes[i] >= 'A' && bytes[i] <= 'Z') {
            bytes[i] = static_cast<char>(bytes[i] - 'A' + 'a');
        }
    }
}

} // namespace

// One pass: find the sections and lower every name. Values are found again when asked for, so nothing per key
// is stored.
IniFile::IniFile(std::string bytes) : m_bytes(std::move(bytes)) {
    std::string_view text(m_bytes);
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    Section* current = nullptr; // null before the first section and inside a repeated one
    // Names seen so far, looked up by hash: a search through every section per header is quadratic.
    std::unordered_set<std::string_view> seen;
    const auto closeBody = [&](const char* end) {
        if (current != nullptr) {
            current->body =
                std::string_view(current->body.data(), static_cast<std::size_t>(end - current->body.data()));
        }
    };
    forEachLine(text, [&](std::string_view line) {
        if (const auto name = sectionHeader(line)) {
            closeBody(line.data());
            lowerInPlace(m_bytes, *name);
            current = !seen.insert(*name).second
                          ? nullptr
                          : &m_sections.emplace_back(
                                Section{*name, std::string_view(line.data() + line.size(), 0)});
        } else if (current != nullptr) {
            if (const auto key = parseKeyLine(line)) {
                lowerInPlace(m_bytes, key->first);
            }
        }
    });
    closeBody(text.data() + text.size());
}

std::optional<std::pair<std::string_view, std::string_view>> IniFile::parseKeyLine(std::string_view line) {
    line = trimBlanks(line);
    const auto equals = line.find('=');
    if (line.empty() || line.front() == ';' || equals == std::string_view::npos) {
        return std::nullopt;
    }
    return std::pair{trimBlanks(line.substr(0, equals)), unquote(trimBlanks(line.substr(equals + 1)))};
}

const IniFile::Section* IniFile::findSection(std::string_view name) const {
    const std::string lowered = lowerCase(name);
    const auto found = std::find_if(m_sections.begin(), m_sections.end(),
                                    [&](const Section& section) { return section.name == lowered; });
    return found == m_sections.end() ? nullptr : &*found;
}

std::optional<std::string_view> IniFile::value(std::string_view section, std::string_view key) const {
    const std::string lowered = lowerCase(key);
    std::optional<std::string_view> result;
    forEachKey(section, [&](std::string_view name, std::string_view value) {
        if (!result && name == lowered) {
            result = value;
        }
    });
    return result;
}

} // namespace carrytune
