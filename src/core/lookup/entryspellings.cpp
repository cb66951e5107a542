#include "lookup/entryspellings.h"

#include "fs/paths.h"
#include "text/percent.h"

#include <algorithm>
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

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

std::size_t findSeparator(std::string_view path, std::size_t from) {
    return path.find_first_of("/\\", from);
}

// "X:\rest", "X:/rest", "X|/rest": the rest.
std::optional<std::string_view> belowDrive(std::string_view path) {
    if (path.size() >= 3 && isAsciiLetter(path[0]) && (path[1] == ':' || path[1] == '|') &&
        isSeparator(path[2])) {
        return path.substr(3);
    }
    return std::nullopt;
}

// "host\share\rest", what follows the two separators of a UNC path: the rest; empty when nothing follows the
// share, nothing when the host or the share is missing.
std::optional<std::string_view> belowShare(std::string_view path) {
    const auto hostEnd = findSeparator(path, 0);
    if (hostEnd == 0 || hostEnd == std::string_view::npos) {
        return std::nullopt;
    }
    const auto shareEnd = findSeparator(path, hostEnd + 1);
    if (shareEnd == hostEnd + 1 || hostEnd + 1 == path.size()) {
        return std::nullopt;
    }
    return shareEnd == std::string_view::npos ? std::string_view() : path.substr(shareEnd + 1);
}

// The rest of a Windows path below its drive or share: "X:\rest", "\\host\share\rest", and the long forms
// "\\?\X:\rest" and "\\?\UNC\host\share\rest"; either separator anywhere.
std::optional<std::string_view> belowDriveOrShare(std::string_view path) {
    if (const auto rest = belowDrive(path)) {
        return rest;
    }
    if (path.size() < 2 || !isSeparator(path[0]) || !isSeparator(path[1])) {
        return std::nullopt;
    }
    path.remove_prefix(2);
    if (path.size() >= 2 && (path[0] == '?' || path[0] == '.') && isSeparator(path[1])) {
        path.remove_prefix(2);
        if (startsWithNoCase(path, "unc") && path.size() > 3 && isSeparator(path[3])) {
            return belowShare(path.substr(4));
        }
        return belowDrive(path);
    }
    return belowShare(path);
}

// The Windows path a file: URL names, percent-decoded: "file:///C:/a" -> "C:/a"; "file://host/share/a" and
// "file:////host/share/a" -> "//host/share/a"; nothing for a URL that names no drive or share.
std::optional<std::string> fileUrlWindowsPath(std::string_view url) {
    std::string_view rest = url.substr(5); // after "file:"
    std::string_view host;
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        host = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    if (!host.empty() && lowerCase(host) != "localhost") {
        return "//" + percentDecoded(host) + percentDecoded(rest);
    }
    std::string path = percentDecoded(rest);
    const auto slashes = std::min(path.find_first_not_of('/'), path.size());
    if (slashes <= 1 && belowDrive(std::string_view(path).substr(slashes))) {
        return path.substr(slashes); // "/C:/a"
    }
    if (slashes >= 2 && slashes < path.size()) {
        return path.substr(slashes - 2); // "//host/share/a", also written with more slashes
    }
    return std::nullopt;
}

// rest with every "\" read as "/", empty and "." parts dropped and ".." taken within it; nothing when it
// names no file: empty, or ending in a separator, "." or "..".
std::optional<std::string> normalizedRest(std::string_view rest) {
    const auto lastSeparator = rest.find_last_of("/\\");
    const std::string_view last =
        lastSeparator == std::string_view::npos ? rest : rest.substr(lastSeparator + 1);
    if (last.empty() || last == "." || last == "..") {
        return std::nullopt;
    }
    std::vector<std::string_view> parts;
    for (std::size_t start = 0; start <= rest.size();) {
        const auto found = findSeparator(rest, start);
        const std::size_t end = found == std::string_view::npos ? rest.size() : found;
        const std::string_view part = rest.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string path;
    for (const std::string_view part : parts) {
        path += path.empty() ? "" : "/";
        path += part;
    }
    return path;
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

bool readsPercentDecoded(std::string_view entry, EntrySpelling rule) {
    return startsWithNoCase(entry, "file:") || isUrl(entry) ||
           (rule == EntrySpelling::UriReferences && hasPercentEscape(entry));
}

std::vector<std::string> driveRelativePaths(std::string_view entry, EntrySpelling rule) {
    std::vector<std::string> paths;
    const auto add = [&](std::string_view rest) {
        auto path = normalizedRest(rest);
        if (path && path->find('\0') == std::string::npos &&
            std::find(paths.begin(), paths.end(), *path) == paths.end()) {
            paths.push_back(std::move(*path));
        }
    };
    if (entry.find('\0') != std::string_view::npos) {
        return paths;
    }
    if (startsWithNoCase(entry, "file:")) {
        if (const auto path = fileUrlWindowsPath(entry)) {
            if (const auto rest = belowDriveOrShare(*path)) {
                add(*rest);
            }
        }
        return paths;
    }
    // An absolute POSIX path means only itself, "//host/share/x" included.
    const auto rest = isRelative(entry) ? belowDriveOrShare(entry) : std::nullopt;
    if (rest) {
        add(*rest);
        if (rule == EntrySpelling::UriReferences && hasPercentEscape(*rest)) {
            add(percentDecoded(*rest));
        }
    }
    return paths;
}

} // namespace carrytune
