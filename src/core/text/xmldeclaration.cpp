/*
 * Reads the declaration's name and value pairs from left to right until one is named encoding, and
 * gives up with an empty answer at the first malformed pair. The answer is a view into the
 * caller's text, so nothing is copied and the text must outlive it.
 */
#include "text/xmldeclaration.h"

namespace carrytune {
namespace {

bool isXmlBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view skipBlanks(std::string_view text) {
    while (!text.empty() && isXmlBlank(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

} // namespace

std::string_view declaredXmlEncoding(std::string_view text) {
    text = skipBlanks(text);
    // The blank after "<?xml" keeps out longer names such as "<?xml-stylesheet".
    if (!text.starts_with("<?xml") || text.size() < 6 || !isXmlBlank(text[5])) {
        return {};
    }
    // The whole "?>" must lie within 1024 bytes counted after the leading blanks, which bounds the
    // search in a long text.
    const auto end = text.substr(0, 1024).find("?>");
    if (end == std::string_view::npos) {
        return {};
    }
    std::string_view declaration = text.substr(5, end - 5);
    // Pseudo-attributes: name = 'value' or "value", in any order here.
    while (true) {
        declaration = skipBlanks(declaration);
        const auto equals = declaration.find('=');
        if (equals == std::string_view::npos) {
            return {};
        }
        std::string_view name = declaration.substr(0, equals);
        while (!name.empty() && isXmlBlank(name.back())) {
            name.remove_suffix(1);
        }
        declaration = skipBlanks(declaration.substr(equals + 1));
        if (declaration.empty() || (declaration.front() != '"' && declaration.front() != '\'')) {
            return {};
        }
        // The value ends at the same kind of quote that opened it, so the other kind may stand
        // inside. For 'KOI8-R' close is 7, and the six characters from 1 are the value.
        const auto close = declaration.find(declaration.front(), 1);
        if (close == std::string_view::npos) {
            return {};
        }
        if (name == "encoding") {
            return declaration.substr(1, close - 1);
        }
        // Skips the value whole, so a "=" inside it isn't taken for the next pair's.
        declaration.remove_prefix(close + 1);
    }
}

} // namespace carrytune
