#include "run/copyrun.h"

#include "copy/filecopy.h"
#include "fs/paths.h"
#include "fs/syscalls.h"
#include "lookup/destinationfolder.h"
#include "lookup/entryresolver.h"
#include "names/stickname.h"
#include "playlist/entrylist.h"
#include "playlist/playlistfile.h"
#include "run/destinationnames.h"
#include "run/logtext.h"
#include "run/playlistwriting.h"
#include "run/runmessages.h"
#include "run/runstart.h"

#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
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
                log(messages::flushFailed(target.path, waited.error().text));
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
    CopyRun(RunStart& start, const CopyRunHooks& hooks, const RunOptions& options, DestinationNames& names)
        : m_start(start), m_hooks(hooks), m_options(options), m_names(names) {
        m_copier.writeBehind().setWaitHook([this](bool waiting) { return deviceWait(waiting); });
    }

    Expected<RunReport> run();

private:
    // One entry: found (copied or there already), an error (logged), or a stop in the middle of a copy.
    enum class Outcome { Found, Error, Interrupted };

    // Reads the playlist; a failure is why the run can't start, a stop ends it at once.
    Expected<void> readList();
    void loop();
    std::optional<std::string> resolve(std::size_t index);
    Outcome copy(std::size_t index, const std::string& source);
    Outcome nameTaken(std::size_t index, const std::string& source, std::size_t earlier);
    void finish();

    // Names, placing and the written playlist, as the options ask (see destinationnames.h,
    // playlistwriting.h).
    std::string destinationName(std::size_t index, const std::string& source, std::optional<FileId>& file);
    Outcome foundThere(std::size_t index, const std::string& name, const std::optional<FileId>& file);
    void placed(std::size_t index, const std::string& name, const std::optional<FileId>& file);
    std::string failedCopyLine(std::size_t index, const std::string& name, const Failure& failure) const;
    void writePlaylist();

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

    std::string destination() const {
        return m_hooks.destination ? m_hooks.destination() : m_start.destination;
    }

    RunStart& m_start;
    const CopyRunHooks& m_hooks;
    const RunOptions& m_options;
    DestinationNames& m_names;
    PlacedEntries m_placed;
    FileId m_placedFolder; // where the entries in m_placed are, the written playlist's folder
    std::string m_placedPath;
    RunReport m_report;
    EntryList m_list;
    std::optional<EntryResolver> m_resolver;
    FileCopier m_copier;
    DestinationFolder m_destination;
    FlushList m_flushList;
    RunProgress m_progress;
    std::chrono::steady_clock::time_point m_waitStarted; // of the wait under way or the last one
    std::chrono::steady_clock::time_point m_waitEnded;
};

Expected<RunReport> CopyRun::run() {
    try {
        if (auto read = readList(); !read) {
            if (!read.error().isStop()) {
                return fail(std::move(read.error()));
            }
            m_report.ending = RunReport::Ending::Stopped;
        } else {
            loop();
        }
        finish();
    } catch (const std::exception& error) {
        m_report.ending = RunReport::Ending::Failed;
        m_report.entries = m_list.size();
        log(messages::summary(m_report.found, m_report.entries));
        log(error.what());
    }
    return m_report;
}

Expected<void> CopyRun::readList() {
    // Titles and durations are read only for a playlist to be written: they cost memory and time otherwise.
    const ParseText parse = m_options.writePlaylist == PlaylistWriting::None ? m_start.kind->parse
                                                                             : m_start.kind->parseWithDetails;
    auto list =
        readOpenPlaylist(m_start.playlistFile.get(), m_start.playlistStat, parse, m_hooks.stopRequested);
    m_start.playlistFile.reset();
    if (!list) {
        if (!list.error().isStop()) {
            list.error().text = messages::unreadablePlaylist(m_start.playlist, list.error().text);
        }
        return fail(std::move(list.error()));
    }
    m_list = std::move(*list);
    m_resolver.emplace(m_start.playlistFolder.get(), m_start.kind->spelling);
    m_progress = {};
    m_progress.entries = m_list.size();
    m_names.startPlaylist(m_list.size());
    m_placed.reset(m_list.size(), m_options.writePlaylist != PlaylistWriting::None);
    return {};
}

void CopyRun::loop() {
    const std::size_t count = m_list.size();
    for (std::size_t index = 0; index < count; ++index) {
        Outcome outcome = Outcome::Interrupted;
        if (!stopRequested()) {
            const auto source = resolve(index);
            outcome = source ? copy(index, *source) : Outcome::Error;
        }
        if (outcome == Outcome::Interrupted) {
            m_report.ending = RunReport::Ending::Stopped;
            return;
        }
        ++(outcome == Outcome::Found ? m_report.found : m_report.errors);
        entryDone(index);
    }
}

// The path of the file the entry names; nothing (and the entry logged) when it names none.
std::optional<std::string> CopyRun::resolve(std::size_t index) {
    auto source = m_resolver->resolve(m_list[index]);
    if (!source) {
        log(messages::missingEntry(m_list[index]));
    }
    return source;
}

// Copies the entry's file into the destination under the file's own name, unless that name is taken.
CopyRun::Outcome CopyRun::copy(std::size_t index, const std::string& source) {
    const std::string_view entry = m_list[index];
    const auto destDir = m_destination.open(destination());
    if (!destDir) {
        log(messages::failedEntry(entry, destDir.error().text));
        return Outcome::Error;
    }
    std::optional<FileId> file;
    const std::string name = destinationName(index, source, file);
    const auto holder = m_destination.holder(name);
    if (holder.kind == DestinationFolder::Holder::Kind::Other) {
        return foundThere(index, name, file);
    }
    if (holder.kind == DestinationFolder::Holder::Kind::Made) {
        const Outcome outcome = nameTaken(index, source, holder.entry);
        if (outcome == Outcome::Found) {
            placed(index, name, file);
        }
        return outcome;
    }
    const auto copied =
        m_copier.copy(m_start.playlistFolder.get(), source, *destDir, m_destination.id(), name,
                      [this](std::uint64_t done, std::uint64_t total) { return copyProgress(done, total); });
    if (!copied && copied.error().isStop()) {
        return Outcome::Interrupted;
    }
    if (!copied) {
        log(failedCopyLine(index, name, copied.error()));
        return Outcome::Error;
    }
    m_destination.addMade(name, index);
    placed(index, name, file);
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
    log(messages::nameTaken(m_list[index], m_list[earlier]));
    return Outcome::Error;
}

// Settles what was copied and logs the summary line, and after a stop the stopped line.
void CopyRun::finish() {
    // A stopped run flushes nothing: what was copied is complete, and a stop means "stop now". The same holds
    // for a stop while the flush waits.
    // A stopped run writes no playlist: a stop means "stop now", and a playlist of this program's there
    // before is left as it was, naming only files that are there.
    if (m_report.ending == RunReport::Ending::Finished) {
        writePlaylist();
    }
    if (m_report.ending == RunReport::Ending::Finished &&
        !m_flushList.flush(
            m_copier.writeBehind(), [this](const std::string& line) { log(line); }, m_report.errors)) {
        m_report.ending = RunReport::Ending::StoppedWhileFlushing;
    }
    m_report.entries = m_list.size();
    log(messages::summary(m_report.found, m_report.entries));
    if (m_report.ending != RunReport::Ending::Finished) {
        log(messages::stopped(m_report.ending == RunReport::Ending::StoppedWhileFlushing));
    }
}

// The name the entry's file gets in the destination; file is set to its identity when the names need it.
std::string CopyRun::destinationName(std::size_t index, const std::string& source,
                                     std::optional<FileId>& file) {
    std::string name(extractFileName(source));
    if (m_names.active()) {
        file = m_resolver->identify(source);
        name = m_names.nameFor(m_destination.id(), file, index, name);
    }
    return name;
}

// An entry whose name a file the run did not make holds: found, unless an earlier playlist of the batch put
// a different file there under that name.
CopyRun::Outcome CopyRun::foundThere(std::size_t index, const std::string& name,
                                     const std::optional<FileId>& file) {
    if (file) {
        if (const std::string* other = m_names.placedForOther(m_destination.id(), name, *file)) {
            log(messages::nameTaken(m_list[index], *other));
            return Outcome::Error;
        }
    }
    placed(index, name, file);
    return Outcome::Found;
}

void CopyRun::placed(std::size_t index, const std::string& name, const std::optional<FileId>& file) {
    if (file) {
        m_names.placed(m_destination.id(), *file, name, m_list[index]);
    }
    // A destination chosen anew during the run gets the written playlist, of the entries placed there.
    if (!(m_destination.id() == m_placedFolder) || m_placedPath.empty()) {
        m_placed.reset(m_list.size(), m_options.writePlaylist != PlaylistWriting::None);
        m_placedFolder = m_destination.id();
        m_placedPath = m_destination.path();
    }
    m_placed.placed(index, name);
}

// The line for a copy that failed. Without safe names, a name the destination refuses says which option
// cleans it; the file system's own error can mislead there (exfat-fuse answers ENOENT, vfat EINVAL), so the
// name's rules decide too.
std::string CopyRun::failedCopyLine(std::size_t index, const std::string& name,
                                    const Failure& failure) const {
    const int error = failure.kind == Failure::Kind::System ? failure.error : 0;
    const bool mayBeName = error == ENOENT || error == EINVAL || error == EILSEQ || error == ENAMETOOLONG;
    if (!m_options.safeNames &&
        (failure.kind == Failure::Kind::NameRefused || (mayBeName && stickRefusal(name).has_value()))) {
        return messages::nameRefused(m_list[index]);
    }
    return messages::failedEntry(m_list[index], failure.text);
}

// The playlist of what is in the destination now, when the options ask for one.
void CopyRun::writePlaylist() {
    if (m_options.writePlaylist == PlaylistWriting::None) {
        return;
    }
    const PlaylistKind& kind = writtenKind(*m_start.kind, m_options.writePlaylist);
    std::string name = writtenPlaylistName(m_start.playlist, m_options.writePlaylist, m_options.safeNames);
    const auto dir = m_destination.open(m_placedPath.empty() ? destination() : m_placedPath);
    if (!dir) {
        log(messages::playlistNotWritten(name, dir.error().text));
        ++m_report.errors;
        return;
    }
    name = m_names.playlistName(m_destination.id(), name);
    const auto title = std::string_view(name).substr(0, name.size() - extractFileExt(name).size());
    const WrittenPlaylist written = writtenPlaylistText(m_list, m_placed.names(), kind, title);
    for (const std::size_t index : written.leftOut) {
        log(messages::leftOutOfPlaylist(m_list[index], name));
        ++m_report.errors;
    }
    if (auto published = publishPlaylist(*dir, name, written.text); !published) {
        log(messages::playlistNotWritten(name, published.error().text));
        ++m_report.errors;
        return;
    }
    // Its name reaches the device with the final flush; a run that copied nothing there has none, so it
    // settles that one name itself.
    if (m_copier.writeBehind().method(m_destination.device()) == WriteBehind::Method::None) {
        if (sys::syncfs(*dir) != 0) {
            log(messages::flushFailed(m_destination.path(), Failure::system(errno).text));
            ++m_report.errors;
        }
        return;
    }
    m_flushList.add(m_destination.device(), m_destination.path());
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

Expected<RunReport> runCopy(const std::string& playlist, const std::string& destination,
                            const CopyRunHooks& hooks, const RunOptions& options) {
    DestinationNames names(options, false);
    return runCopy(playlist, destination, hooks, options, names);
}

Expected<RunReport> runCopy(const std::string& playlist, const std::string& destination,
                            const CopyRunHooks& hooks, const RunOptions& options, DestinationNames& names) {
    auto start = checkRunStart(playlist, destination);
    if (!start) {
        return fail(std::move(start.error()));
    }
    return CopyRun(*start, hooks, options, names).run();
}

} // namespace carrytune
