#include "text/inifile.h"

#include <algorithm>

namespace carrytune {
namespace {

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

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

} // namespace

bool sameAsciiCaseless(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

std::size_t IniFile::CaselessHash::operator()(std::string_view name) const {
    std::size_t hash = 14695981039346656037ULL; // FNV-1a over the lowered bytes
    for (const char c : name) {
        hash = (hash ^ static_cast<unsigned char>(lowerAscii(c))) * 1099511628211ULL;
    }
    return hash;
}

// One pass: find the sections, each looked up once in a hash table, so many sections cost no more than few.
// Values are found again when asked for, so nothing per key is stored.
IniFile::IniFile(std::string_view text, StopCheck* stop) {
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    std::string_view* current = nullptr; // null before the first section and inside a repeated one
    const auto closeBody = [&](const char* at) {
        if (current != nullptr) {
            *current = std::string_view(current->data(), static_cast<std::size_t>(at - current->data()));
        }
    };
    std::size_t start = 0;
    while (start < text.size()) {
        const auto [line, next] = lineAt(text, start);
        if (stop != nullptr && (*stop)(next - start)) {
            break;
        }
        if (const auto name = sectionHeader(line)) {
            closeBody(line.data());
            const auto [added, isNew] = m_sections.try_emplace(*name, line.data() + line.size(), 0);
            current = isNew ? &added->second : nullptr;
        }
        start = next;
    }
    closeBody(text.data() + std::min(start, text.size()));
}

std::optional<std::pair<std::string_view, std::string_view>> IniFile::parseKeyLine(std::string_view line) {
    line = trimBlanks(line);
    const auto equals = line.find('=');
    if (line.empty() || line.front() == ';' || equals == std::string_view::npos) {
        return std::nullopt;
    }
    return std::pair{trimBlanks(line.substr(0, equals)), unquote(trimBlanks(line.substr(equals + 1)))};
}

std::optional<std::string_view> IniFile::value(std::string_view section, std::string_view key) const {
    std::optional<std::string_view> result;
    forEachKey(section, [&](std::string_view name, std::string_view value) {
        if (!result && sameAsciiCaseless(name, key)) {
            result = value;
        }
    });
    return result;
}

} // namespace carrytune
