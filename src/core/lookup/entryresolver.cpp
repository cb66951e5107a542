#include "lookup/entryresolver.h"

#include "fs/paths.h"
#include "fs/syscalls.h"
#include "fs/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace carrytune {
namespace {

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool hasPercentEscape(std::string_view text) {
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        if (text[i] == '%' && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            return true;
        }
    }
    return false;
}

// Every %XX replaced by its byte; a "%" not followed by two hex digits stays as it is.
std::string percentDecoded(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            decoded += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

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
    std::string_view rest = url.substr(5); // after "file:"
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        const std::string_view host = rest.substr(0, slash);
        if (slash == std::string_view::npos || (!host.empty() && lowerCase(host) != "localhost")) {
            return std::nullopt;
        }
        rest.remove_prefix(slash);
    }
    if (rest.empty() || rest[0] != '/') {
        return std::nullopt;
    }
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

bool lookUpFile(int dir, const char* path) {
    struct stat st {};
    return sys::fstatat(dir, path, &st, 0) == 0 && !S_ISDIR(st.st_mode);
}

} // namespace

std::vector<std::string> entrySpellings(std::string_view entry, PlaylistKind kind) {
    if (entry.find('\0') != std::string_view::npos) {
        return {};
    }
    std::vector<std::string> spellings{std::string(entry)};
    const auto add = [&](std::string spelling) {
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
    if ((kind == PlaylistKind::Xspf || kind == PlaylistKind::M3u) && hasPercentEscape(entry)) {
        std::string decoded = percentDecoded(entry);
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

std::optional<std::string> EntryResolver::resolve(std::string_view entry) {
    // The system calls take a path up to its first NUL: "b.mp3\0/a.mp3" would find b.mp3 and name the copy
    // a.mp3.
    if (entry.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    std::string asWritten(entry);
    if (exists(asWritten)) {
        return asWritten;
    }
    auto spellings = entrySpellings(entry, m_kind);
    for (std::size_t i = 1; i < spellings.size(); ++i) {
        if (exists(spellings[i])) {
            return std::move(spellings[i]);
        }
    }
    return std::nullopt;
}

std::optional<FileId> EntryResolver::identify(const std::string& path) const {
    struct stat st {};
    if (path.empty() || sys::fstatat(m_base, path.c_str(), &st, 0) != 0 || S_ISDIR(st.st_mode)) {
        return std::nullopt;
    }
    return FileId{st.st_dev, st.st_ino};
}

bool EntryResolver::exists(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    const auto slash = path.rfind('/');
    const std::string_view folder = slash == std::string::npos ? std::string_view(".")
                                    : slash == 0               ? std::string_view("/")
                                                               : std::string_view(path).substr(0, slash);
    const std::string_view name =
        slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
    const auto lookUp = [&] { return lookUpFile(m_base, path.c_str()); };
    if (name.empty() || name == "." || name == "..") {
        return lookUp();
    }
    keepWithinLimits();
    const auto id = folderOf(folder);
    if (!id) {
        return false; // no such folder, so no such file
    }
    return m_folders[*id].holdsFile(name, lookUp, [&] {
        const UniqueFd dir(
            sys::openat(m_base, std::string(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        FolderListing listing(dir.get());
        ++m_listingsMade;
        m_namesKept += listing.size();
        return listing;
    });
}

std::optional<FileId> EntryResolver::folderOf(std::string_view spelling) {
    if (const auto known = m_spellings.find(spelling); known != m_spellings.end()) {
        return known->second;
    }
    std::string path(spelling);
    struct stat st {};
    if (sys::fstatat(m_base, path.c_str(), &st, 0) != 0 || !S_ISDIR(st.st_mode)) {
        return std::nullopt;
    }
    const FileId id{st.st_dev, st.st_ino};
    m_spellings.emplace(std::move(path), id);
    return id;
}

void EntryResolver::keepWithinLimits() {
    if (m_namesKept > m_limits.listedNames || m_folders.size() > m_limits.folders) {
        m_folders.clear();
        m_namesKept = 0;
    }
    if (m_spellings.size() > m_limits.folders) {
        m_spellings.clear();
    }
}

} // namespace carrytune
