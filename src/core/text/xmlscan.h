#pragma once
// Helpers for scanning XML-like text that is not well-formed, each search linear however often it is asked.

#include <cstddef>
#include <string_view>

namespace carrytune {

// XML's blanks, and Python's \s: space, tab, CR, LF, form feed, vertical tab.
inline bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// An ASCII letter, digit or "_": a character that continues a name.
inline bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The text with the blanks at either end removed.
inline std::string_view trimXmlBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The next position of one character at or after a position, remembering the last answer, so that asking
// again and again from positions that do not go back costs one pass over the text in all.
class NextOf {
public:
    NextOf(std::string_view text, char c) : m_text(text), m_char(c) {}

    // The first position >= from that holds the character, or npos.
    std::size_t operator()(std::size_t from) {
        if (!m_asked || from < m_from || (m_found != std::string_view::npos && from > m_found)) {
            m_asked = true;
            m_from = from;
            m_found = m_text.find(m_char, from);
        }
        return m_found;
    }

private:
    std::string_view m_text;
    char m_char;
    bool m_asked = false;
    std::size_t m_from = 0;
    std::size_t m_found = std::string_view::npos;
};

} // namespace carrytune
