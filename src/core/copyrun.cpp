#include "copyrun.h"

#include "destinationfolder.h"
#include "entrylist.h"
#include "entryresolver.h"
#include "filecopy.h"
#include "logtext.h"
#include "paths.h"
#include "playlistkind.h"
#include "playlistreader.h"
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
#include <vector>

namespace carrytune {
namespace {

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
    std::optional<std::string> resolve(std::size_t index);
    Outcome copy(std::size_t index, const std::string& source);
    Outcome nameTaken(std::size_t index, const std::string& source, std::size_t earlier);
    void finish();

    void entryDone(std::size_t index);
    bool copyProgress(std::uint64_t done, std::uint64_t total);
    // Every line goes out through here, with control characters shown escaped (see logtext.h).
    void log(const std::string& line) const { m_hooks.log(escapeControls(line)); }
    bool stopRequested() const { return m_hooks.stopRequested && m_hooks.stopRequested(); }

    const std::string& m_playlist;
    const CopyRunHooks& m_hooks;
    CopyRunResult m_result;
    EntryList m_list;
    UniqueFd m_sourceDir;
    std::optional<EntryResolver> m_resolver;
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
            Outcome outcome = Outcome::Interrupted;
            if (!stopRequested()) {
                const auto source = resolve(index);
                outcome = source ? copy(index, *source) : Outcome::Error;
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
    m_sourceDir.reset(sys::openat(AT_FDCWD, playlistFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!m_sourceDir) {
        throw std::system_error(errno, std::generic_category(), playlistFolder);
    }
    m_resolver.emplace(m_sourceDir.get(), *kind);
    m_progress = {0, m_list.size(), 0, 0};
    return true;
}

// The path of the file the entry names; nothing (and the entry logged) when it names none.
std::optional<std::string> CopyRun::resolve(std::size_t index) {
    auto source = m_resolver->resolve(m_list[index]);
    if (!source) {
        log("Err: " + m_list[index]);
    }
    return source;
}

// Copies the entry's file into the destination under the file's own name, unless that name is taken.
CopyRun::Outcome CopyRun::copy(std::size_t index, const std::string& source) {
    const std::string& entry = m_list[index];
    const std::string name(extractFileName(source));
    const int destDir = m_destination.open(m_hooks.destination());
    if (destDir < 0) {
        log("Err: " + entry + " (" + std::strerror(m_destination.error()) + ")");
        return Outcome::Error;
    }
    const auto holder = m_destination.holder(name);
    if (holder.kind == DestinationFolder::Holder::Kind::Other) {
        return Outcome::Found;
    }
    if (holder.kind == DestinationFolder::Holder::Kind::Made) {
        return nameTaken(index, source, holder.entry);
    }
    const auto copied =
        m_copier.copy(m_sourceDir.get(), source, destDir, m_destination.device(), name,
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
    m_destination.addMade(name, index);
    m_flushList.add(destDir, m_destination.device(), m_destination.path());
    return Outcome::Found;
}

// An entry whose name this run has already made a file under, for the earlier entry: found when that is the
// copy of the same file (one file named twice is copied once), an error otherwise.
CopyRun::Outcome CopyRun::nameTaken(std::size_t index, const std::string& source, std::size_t earlier) {
    if (m_list[index] == m_list[earlier]) {
        return Outcome::Found;
    }
    const auto earlierSource = m_resolver->resolve(m_list[earlier]);
    const auto file = m_resolver->identify(source);
    if (file && earlierSource && file == m_resolver->identify(*earlierSource)) {
        return Outcome::Found;
    }
    log("Err: " + m_list[index] + " (name taken by the file of an earlier entry: " + m_list[earlier] + ")");
    return Outcome::Error;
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
