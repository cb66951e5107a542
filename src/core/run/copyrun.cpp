#include "run/copyrun.h"

#include "copy/filecopy.h"
#include "fs/paths.h"
#include "fs/syscalls.h"
#include "fs/unique_fd.h"
#include "lookup/destinationfolder.h"
#include "lookup/entryresolver.h"
#include "playlist/entrylist.h"
#include "playlist/playlistkind.h"
#include "playlist/playlistreader.h"
#include "run/logtext.h"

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

// The file systems copied into, each settled once at the end, and the folder a failure is logged for.
class FlushList {
public:
    void add(dev_t device, const std::string& path) {
        for (const auto& target : m_targets) {
            if (target.device == device) {
                return;
            }
        }
        m_targets.push_back({device, path});
    }

    // Settles each, logging a failure through log; false when a stop ended the waiting.
    template <typename Log> bool flush(WriteBehind& writeBehind, const Log& log, std::size_t& failures) {
        for (const auto& target : m_targets) {
            const auto waited = writeBehind.settle(target.device);
            if (!waited && waited.error().isStop()) {
                return false;
            }
            if (!waited) {
                log("Err: " + target.path + " (" + waited.error().text + ")");
                ++failures;
            }
        }
        return true;
    }

private:
    struct Target {
        dev_t device;
        std::string path;
    };
    std::vector<Target> m_targets;
};

// One run, in its stages: read the list, then for each entry resolve it and copy it, then finish.
class CopyRun {
public:
    CopyRun(const std::string& playlist, const CopyRunHooks& hooks) : m_playlist(playlist), m_hooks(hooks) {
        m_copier.writeBehind().setWaitHook([this](bool waiting) { return deviceWait(waiting); });
    }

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
    // Told of each wait for the device (true before, false after); false to stop instead of waiting.
    bool deviceWait(bool waiting);
    // Ends the run's stretch of waiting for the device once a break has outlasted the last wait.
    void endWaitStretch();
    void report() const {
        if (m_hooks.progress) {
            m_hooks.progress(m_progress);
        }
    }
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
    std::chrono::steady_clock::time_point m_waitStarted; // of the wait under way or the last one
    std::chrono::steady_clock::time_point m_waitEnded;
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
    m_progress = {};
    m_progress.entries = m_list.size();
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
        m_copier.copy(m_sourceDir.get(), source, destDir, m_destination.id(), name,
                      [this](std::uint64_t done, std::uint64_t total) { return copyProgress(done, total); });
    if (!copied && copied.error().isStop()) {
        return Outcome::Interrupted;
    }
    if (!copied) {
        log("Err: " + entry + " (" + copied.error().text + ")");
        return Outcome::Error;
    }
    m_destination.addMade(name, index);
    m_flushList.add(m_destination.device(), m_destination.path());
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

// Settles what was copied and logs the summary line.
void CopyRun::finish() {
    // A stopped run flushes nothing: what was copied is complete, and Ctrl-C means "stop now". The same holds
    // for a stop while the flush waits.
    if (m_result.status != CopyRunResult::Status::Interrupted &&
        !m_flushList.flush(
            m_copier.writeBehind(), [this](const std::string& line) { log(line); }, m_result.errors)) {
        m_result.status = CopyRunResult::Status::Interrupted;
        m_result.stoppedWhileFlushing = true;
    }
    m_result.entries = m_list.size();
    log(summaryLine(m_result.found, m_result.entries));
}

void CopyRun::entryDone(std::size_t index) {
    endWaitStretch();
    m_progress.entriesDone = index + 1;
    m_progress.fileDone = m_progress.fileSize = 0;
    report();
    if (m_hooks.afterEntry) {
        m_hooks.afterEntry();
    }
}

bool CopyRun::copyProgress(std::uint64_t done, std::uint64_t total) {
    if (m_hooks.progress) {
        endWaitStretch();
        m_progress.fileDone = done;
        m_progress.fileSize = total;
        m_hooks.progress(m_progress);
    }
    return !stopRequested();
}

bool CopyRun::deviceWait(bool waiting) {
    const auto now = std::chrono::steady_clock::now();
    if (!waiting) {
        m_waitEnded = now;
        return true;
    }
    // A wait after a break shorter than the last wait goes on the same stretch.
    if (m_progress.deviceWaitSince == std::chrono::steady_clock::time_point{} ||
        now - m_waitEnded > m_waitEnded - m_waitStarted) {
        m_progress.deviceWaitSince = now;
    }
    m_waitStarted = now;
    report();
    return !stopRequested();
}

void CopyRun::endWaitStretch() {
    if (m_progress.deviceWaitSince == std::chrono::steady_clock::time_point{}) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - m_waitEnded > m_waitEnded - m_waitStarted) {
        m_progress.deviceWaitSince = {};
    }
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
