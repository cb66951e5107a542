#include "copyrun.h"

#include "entrylist.h"
#include "filecopy.h"
#include "folderlisting.h"
#include "paths.h"
#include "playlistkind.h"
#include "playlistreader.h"
#include "stringhash.h"
#include "syscalls.h"
#include "unique_fd.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace carrytune {
namespace {

bool lookUpFile(int dir, const char* path) {
    struct stat st {};
    return ::fstatat(dir, path, &st, 0) == 0 && !S_ISDIR(st.st_mode);
}

// The destination folder, opened once and opened again only when its path changes.
class DestinationFolder {
public:
    // Answers the descriptor of path, or -1 with the errno in error().
    int open(const std::string& path) {
        if (!m_fd || path != m_path) {
            m_path = path;
            m_fd.reset(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            m_error = m_fd ? 0 : errno;
            struct stat st {};
            if (m_fd && ::fstat(m_fd.get(), &st) != 0) {
                m_error = errno;
                m_fd.reset();
            }
            m_device = st.st_dev;
            m_lookup = FolderLookup();
        }
        return m_fd.get();
    }
    int error() const { return m_error; }
    const std::string& path() const { return m_path; }
    dev_t device() const { return m_device; }

    // True when the open folder holds something of that name that is not a folder.
    bool holdsFile(const std::string& name) {
        const int dir = m_fd.get();
        return m_lookup.holdsFile(
            name, [&] { return lookUpFile(dir, name.c_str()); }, [&] { return FolderListing(dir); });
    }
    // Records a copy made into the open folder.
    void addFile(const std::string& name) { m_lookup.addFile(name); }

private:
    std::string m_path;
    UniqueFd m_fd;
    int m_error = 0;
    dev_t m_device = 0;
    FolderLookup m_lookup;
};

// Whether entries name existing files (not folders), relative ones taken from the playlist's folder.
class SourceFiles {
public:
    explicit SourceFiles(int playlistFolder) : m_base(playlistFolder) {}

    bool exist(const std::string& entry) {
        if (entry.empty()) {
            return false;
        }
        const auto slash = entry.rfind('/');
        const std::string_view folder = slash == std::string::npos ? std::string_view(".")
                                        : slash == 0               ? std::string_view("/")
                                                                   : std::string_view(entry).substr(0, slash);
        const std::string_view name =
            slash == std::string::npos ? std::string_view(entry) : std::string_view(entry).substr(slash + 1);
        const auto lookUp = [&] { return lookUpFile(m_base, entry.c_str()); };
        if (name.empty() || name == "." || name == "..") {
            return lookUp();
        }
        auto found = m_folders.find(folder);
        if (found == m_folders.end()) {
            found = m_folders.emplace(std::string(folder), FolderLookup{}).first;
        }
        const std::string& folderPath = found->first;
        return found->second.holdsFile(name, lookUp, [&] {
            const UniqueFd dir(::openat(m_base, folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            return FolderListing(dir.get());
        });
    }

private:
    int m_base;
    std::unordered_map<std::string, FolderLookup, StringHash, std::equal_to<>> m_folders;
};

// The file systems copied into, each flushed once at the end.
class FlushList {
public:
    void add(int folder, dev_t device, const std::string& path) {
        for (const auto& target : m_targets) {
            if (target.device == device) {
                return;
            }
        }
        m_targets.push_back({device, UniqueFd(::fcntl(folder, F_DUPFD_CLOEXEC, 0)), path});
    }

    // Flushes each, logging a failure through log.
    template <typename Log> std::size_t flush(Log& log) {
        std::size_t failures = 0;
        for (const auto& target : m_targets) {
            if (sys::syncfs(target.fd.get()) != 0) {
                log("Err: " + target.path + " (" + std::strerror(errno) + ")");
                ++failures;
            }
        }
        return failures;
    }

private:
    struct Target {
        dev_t device;
        UniqueFd fd;
        std::string path;
    };
    std::vector<Target> m_targets;
};

} // namespace

std::string summaryLine(std::size_t found, std::size_t entries) {
    return "\xD0\x92\xD1\x81\xD0\xB5\xD0\xB3\xD0\xBE " + std::to_string(found) +
           " \xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB\xD0\xBE\xD0\xB2 \xD0\xB8\xD0\xB7 " + std::to_string(entries);
}

CopyRunResult runCopy(const std::string& playlist, const CopyRunHooks& hooks) {
    CopyRunResult result;
    if (!fileExists(playlist)) {
        result.status = CopyRunResult::Status::NoPlaylist;
        return result;
    }
    const auto log = [&](const std::string& line) { hooks.log(line); };
    const auto stop = [&] { return hooks.stopRequested && hooks.stopRequested(); };

    EntryList list;
    try {
        const auto kind = playlistKindOf(playlist);
        if (!kind) {
            result.status = CopyRunResult::Status::UnknownKind;
            return result;
        }
        const ReadStatus read = readPlaylist(*kind, playlist, list, &result.reason, hooks.stopRequested);
        if (read == ReadStatus::Stopped) {
            result.status = CopyRunResult::Status::Interrupted;
            log(summaryLine(0, 0));
            return result;
        }
        if (read != ReadStatus::Read) {
            result.status = CopyRunResult::Status::Unreadable;
            return result;
        }

        // Relative entries mean the playlist's own folder, not the working directory.
        const std::string playlistFolder = extractFileDir(playlist);
        UniqueFd sourceDir(::open(playlistFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!sourceDir) {
            throw std::system_error(errno, std::generic_category(), playlistFolder);
        }

        FileCopier copier;
        SourceFiles sources(sourceDir.get());
        DestinationFolder destination;
        FlushList flushList;
        RunProgress progress{0, list.size(), 0, 0};
        const auto copyProgress = [&](std::uint64_t done, std::uint64_t total) {
            if (hooks.progress) {
                progress.fileDone = done;
                progress.fileSize = total;
                hooks.progress(progress);
            }
            return !stop();
        };

        // One entry: found (copied or there already), an error (logged), or a stop in the middle of a copy.
        enum class Outcome { Found, Error, Interrupted };
        const auto copyEntry = [&](const std::string& entry) {
            if (!sources.exist(entry)) {
                log("Err: " + entry);
                return Outcome::Error;
            }
            const std::string name(extractFileName(entry));
            const int destDir = destination.open(hooks.destination());
            if (destDir < 0) {
                log("Err: " + entry + " (" + std::strerror(destination.error()) + ")");
                return Outcome::Error;
            }
            if (destination.holdsFile(name)) {
                return Outcome::Found;
            }
            const auto copied =
                copier.copy(sourceDir.get(), entry, destDir, destination.device(), name, copyProgress);
            switch (copied.status) {
            case CopyResult::Status::Interrupted:
                return Outcome::Interrupted;
            case CopyResult::Status::Failed:
                log("Err: " + entry + " (" + copied.reason + ")");
                return Outcome::Error;
            case CopyResult::Status::Copied:
                break;
            }
            destination.addFile(name);
            flushList.add(destDir, destination.device(), destination.path());
            return Outcome::Found;
        };

        const std::size_t count = list.size();
        for (std::size_t index = 0; index < count; ++index) {
            const Outcome outcome = stop() ? Outcome::Interrupted : copyEntry(list[index]);
            if (outcome == Outcome::Interrupted) {
                result.status = CopyRunResult::Status::Interrupted;
                break;
            }
            ++(outcome == Outcome::Found ? result.found : result.errors);
            progress = {index + 1, count, 0, 0};
            if (hooks.progress) {
                hooks.progress(progress);
            }
            if (hooks.afterEntry) {
                hooks.afterEntry();
            }
        }
        // A stopped run flushes nothing: what was copied is complete, and Ctrl-C means "stop now".
        if (result.status != CopyRunResult::Status::Interrupted) {
            result.errors += flushList.flush(log);
        }
        result.entries = list.size();
        log(summaryLine(result.found, result.entries));
    } catch (const std::exception& error) {
        result.status = CopyRunResult::Status::Failed;
        result.entries = list.size();
        result.reason = error.what();
        log(summaryLine(result.found, result.entries));
        log(result.reason);
    }
    return result;
}

} // namespace carrytune
