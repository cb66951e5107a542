#include "playlist/writtenplaylist.h"

#include "text/textfile.h"

namespace carrytune {
namespace {

std::string_view afterBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// The text of a comment line after its opening and blanks; nothing useful when it is no comment.
std::string_view commentText(std::string_view line) {
    line = afterBlanks(line);
    for (const std::string_view opening : {"<!--", "#", ";"}) {
        if (line.starts_with(opening)) {
            return afterBlanks(line.substr(opening.size()));
        }
    }
    return {};
}

} // namespace

bool isWrittenByCarrytune(std::string_view text) {
    text = text.substr(0, writtenMarkSearch);
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    constexpr std::string_view words = "Written by Carrytune";
    std::size_t start = 0;
    for (int line = 0; line < 4 && start < text.size(); ++line) {
        const auto [content, next] = lineAt(text, start);
        const std::string_view comment = commentText(content);
        // the words, and nothing that would make them other words ("Carrytune's")
        if (comment.starts_with(words) &&
            (comment.size() == words.size() ||
             std::string_view(", \t-").find(comment[words.size()]) != std::string_view::npos)) {
            return true;
        }
        start = next;
    }
    return false;
}

} // namespace carrytune
