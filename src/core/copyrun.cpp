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
    template <typename Log> std::size_t flush(const Log& log) {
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

// One run, in its stages: read the list, then for each entry resolve it and copy it, then finish.
class CopyRun {
public:
    CopyRun(const std::string& playlist, const CopyRunHooks& hooks) : m_playlist(playlist), m_hooks(hooks) {}

    CopyRunResult run();

private:
    // One entry: found (copied or there already), an error (logged), or a stop in the middle of a copy.
    enum class Outcome { Found, Error, Interrupted };

    bool readList();
    bool resolve(const std::string& entry);
    Outcome copy(const std::string& entry);
    void finish();

    void entryDone(std::size_t index);
    bool copyProgress(std::uint64_t done, std::uint64_t total);
    void log(const std::string& line) const { m_hooks.log(line); }
    bool stopRequested() const { return m_hooks.stopRequested && m_hooks.stopRequested(); }

    const std::string& m_playlist;
    const CopyRunHooks& m_hooks;
    CopyRunResult m_result;
    EntryList m_list;
    UniqueFd m_sourceDir;
    std::optional<SourceFiles> m_sources;
    FileCopier m_copier;
    DestinationFolder m_destination;
    FlushList m_flushList;
    RunProgress m_progress;
};

CopyRunResult CopyRun::run() {
    if (!fileExists(m_playlist)) {
        m_result.status = CopyRunResult::Status::NoPlaylist;
        return m_result;
    }
    try {
        if (!readList()) {
            return m_result;
        }
        const std::size_t count = m_list.size();
        for (std::size_t index = 0; index < count; ++index) {
            const std::string& entry = m_list[index];
            Outcome outcome = Outcome::Interrupted;
            if (!stopRequested()) {
                outcome = resolve(entry) ? copy(entry) : Outcome::Error;
            }
            if (outcome == Outcome::Interrupted) {
                m_result.status = CopyRunResult::Status::Interrupted;
                break;
            }
            ++(outcome == Outcome::Found ? m_result.found : m_result.errors);
            entryDone(index);
        }
        finish();
    } catch (const std::exception& error) {
        m_result.status = CopyRunResult::Status::Failed;
        m_result.entries = m_list.size();
        m_result.reason = error.what();
        log(summaryLine(m_result.found, m_result.entries));
        log(m_result.reason);
    }
    return m_result;
}

// Reads the playlist with the reader its kind chooses; false (with the status set) when the run can't start.
bool CopyRun::readList() {
    const auto kind = playlistKindOf(m_playlist);
    if (!kind) {
        m_result.status = CopyRunResult::Status::UnknownKind;
        return false;
    }
    const ReadStatus read = readPlaylist(*kind, m_playlist, m_list, &m_result.reason, m_hooks.stopRequested);
    if (read == ReadStatus::Stopped) {
        m_result.status = CopyRunResult::Status::Interrupted;
        log(summaryLine(0, 0));
        return false;
    }
    if (read != ReadStatus::Read) {
        m_result.status = CopyRunResult::Status::Unreadable;
        return false;
    }

    // Relative entries mean the playlist's own folder, not the working directory.
    const std::string playlistFolder = extractFileDir(m_playlist);
    m_sourceDir.reset(::open(playlistFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!m_sourceDir) {
        throw std::system_error(errno, std::generic_category(), playlistFolder);
    }
    m_sources.emplace(m_sourceDir.get());
    m_progress = {0, m_list.size(), 0, 0};
    return true;
}

// True when the entry names an existing file; otherwise logs it.
bool CopyRun::resolve(const std::string& entry) {
    if (!m_sources->exist(entry)) {
        log("Err: " + entry);
        return false;
    }
    return true;
}

// Copies the entry's file into the destination unless its name is there already.
CopyRun::Outcome CopyRun::copy(const std::string& entry) {
    const std::string name(extractFileName(entry));
    const int destDir = m_destination.open(m_hooks.destination());
    if (destDir < 0) {
        log("Err: " + entry + " (" + std::strerror(m_destination.error()) + ")");
        return Outcome::Error;
    }
    if (m_destination.holdsFile(name)) {
        return Outcome::Found;
    }
    const auto copied =
        m_copier.copy(m_sourceDir.get(), entry, destDir, m_destination.device(), name,
                      [this](std::uint64_t done, std::uint64_t total) { return copyProgress(done, total); });
    switch (copied.status) {
    case CopyResult::Status::Interrupted:
        return Outcome::Interrupted;
    case CopyResult::Status::Failed:
        log("Err: " + entry + " (" + copied.reason + ")");
        return Outcome::Error;
    case CopyResult::Status::Copied:
        break;
    }
    m_destination.addFile(name);
    m_flushList.add(destDir, m_destination.device(), m_destination.path());
    return Outcome::Found;
}

// Flushes what was copied and logs the summary line.
void CopyRun::finish() {
    // A stopped run flushes nothing: what was copied is complete, and Ctrl-C means "stop now".
    if (m_result.status != CopyRunResult::Status::Interrupted) {
        m_result.errors += m_flushList.flush([this](const std::string& line) { log(line); });
    }
    m_result.entries = m_list.size();
    log(summaryLine(m_result.found, m_result.entries));
}

void CopyRun::entryDone(std::size_t index) {
    m_progress = {index + 1, m_list.size(), 0, 0};
    if (m_hooks.progress) {
        m_hooks.progress(m_progress);
    }
    if (m_hooks.afterEntry) {
        m_hooks.afterEntry();
    }
}

bool CopyRun::copyProgress(std::uint64_t done, std::uint64_t total) {
    if (m_hooks.progress) {
        m_progress.fileDone = done;
        m_progress.fileSize = total;
        m_hooks.progress(m_progress);
    }
    return !stopRequested();
}

} // namespace

std::string summaryLine(std::size_t found, std::size_t entries) {
    return "\xD0\x92\xD1\x81\xD0\xB5\xD0\xB3\xD0\xBE " + std::to_string(found) +
           " \xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB\xD0\xBE\xD0\xB2 \xD0\xB8\xD0\xB7 " + std::to_string(entries);
}

CopyRunResult runCopy(const std::string& playlist, const CopyRunHooks& hooks) {
    return CopyRun(playlist, hooks).run();
}

} // namespace carrytune
