/*
 * Derives the candidate paths of an entry in one pass of entrySpellings. The form of the entry
 * decides how far it gets: file: URLs leave after fileUrlPath, drive, UNC and other URL forms
 * leave unchanged, and what remains may gain decoded and slash-converted forms. Additions go
 * through one lambda that drops repeats, so the order of the add calls is the order of trial.
 */
#include "lookup/entryspellings.h"

#include "fs/paths.h"
#include "text/percent.h"

#include <optional>

namespace carrytune {
namespace {

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Only text is lowered, so prefix must be given in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && lowerCase(text.substr(0, prefix.size())) == prefix;
}

// "C:\x", "c:/x", "C:x": a path on a Windows drive.
bool namesDrive(std::string_view text) {
    return text.size() >= 2 && isAsciiLetter(text[0]) && text[1] == ':';
}

// "scheme://...", as in http://, rtsp://, mms://.
bool isUrl(std::string_view text) {
    if (text.empty() || !isAsciiLetter(text[0])) {
        return false;
    }
    std::size_t i = 1;
    while (i < text.size() && (isAsciiLetter(text[i]) || (text[i] >= '0' && text[i] <= '9') ||
                               text[i] == '+' || text[i] == '-' || text[i] == '.')) {
        ++i;
    }
    return text.substr(i, 3) == "://";
}

// The local path a file: URL names; nothing for a URL of another host or one naming a drive.
std::optional<std::string> fileUrlPath(std::string_view url) {
    // Relies on the caller having matched "file:" first.
    std::string_view rest = url.substr(5); // after "file:"
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        // "//localhost/p" gives the host "localhost" and leaves "/p"; "///p" gives an empty host,
        // which also means this machine.
        const std::string_view host = rest.substr(0, slash);
        if (slash == std::string_view::npos || (!host.empty() && lowerCase(host) != "localhost")) {
            return std::nullopt;
        }
        rest.remove_prefix(slash);
    }
    if (rest.empty() || rest[0] != '/') {
        return std::nullopt;
    }
    // Decoded before the drive test, so that "/C%3A/x.mp3" is recognised as a drive too.
    std::string path = percentDecoded(rest);
    // "/C:/Music/x.mp3", "/c|/x.mp3": a Windows drive
    if (path.size() >= 3 && isAsciiLetter(path[1]) && (path[2] == ':' || path[2] == '|')) {
        return std::nullopt;
    }
    return path;
}

std::string withSlashes(std::string text) {
    for (char& c : text) {
        if (c == '\\') {
            c = '/';
        }
    }
    return text;
}

bool isRelative(std::string_view path) {
    return path.empty() || path[0] != '/';
}

} // namespace

std::vector<std::string> entrySpellings(std::string_view entry, EntrySpelling rule) {
    if (entry.find('\0') != std::string_view::npos) {
        return {};
    }
    std::vector<std::string> spellings{std::string(entry)};
    const auto add = [&](std::string spelling) {
        // An escape such as %00 can decode to a NUL, at which a system call would cut the path
        // short.
        if (spelling.find('\0') != std::string::npos) {
            return;
        }
        for (const auto& known : spellings) {
            if (known == spelling) {
                return;
            }
        }
        spellings.push_back(std::move(spelling));
    };
    if (startsWithNoCase(entry, "file:")) {
        if (auto path = fileUrlPath(entry)) {
            add(std::move(*path));
        }
        return spellings;
    }
    if (namesDrive(entry) || entry.substr(0, 2) == "\\\\" || isUrl(entry)) {
        return spellings;
    }
    if (rule == EntrySpelling::UriReferences && hasPercentEscape(entry)) {
        std::string decoded = percentDecoded(entry);
        // Tested on the decoded text, since the backslash may itself be escaped: "Music%5Ca.mp3"
        // adds "Music\a.mp3" and then "Music/a.mp3".
        if (isRelative(decoded) && decoded.find('\\') != std::string::npos) {
            add(decoded);
            add(withSlashes(std::move(decoded)));
        } else {
            add(std::move(decoded));
        }
    }
    if (isRelative(entry) && entry.find('\\') != std::string_view::npos) {
        add(withSlashes(std::string(entry)));
    }
    return spellings;
}

} // namespace carrytune
