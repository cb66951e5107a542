#include "run/copyrun.h"

#include "base/contenthash.h"
#include "copy/filecopy.h"
#include "copy/folderlock.h"
#include "fs/paths.h"
#include "fs/syscalls.h"
#include "lookup/destinationfolder.h"
#include "lookup/entryresolver.h"
#include "lookup/entrytext.h"
#include "names/stickname.h"
#include "playlist/entrylist.h"
#include "playlist/playlistfile.h"
#include "run/copyverifier.h"
#include "run/destinationnames.h"
#include "run/dryrun.h"
#include "run/entrylog.h"
#include "run/logtext.h"
#include "run/playlistwriting.h"
#include "run/roomcheck.h"
#include "run/runmessages.h"
#include "run/runplan.h"
#include "run/runstart.h"

#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unordered_map>
#include <utility>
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
        : m_start(start), m_hooks(hooks), m_options(options), m_names(names),
          m_log([this](const std::string& line) { m_hooks.log(line); }) {
        m_copier.writeBehind().setWaitHook([this](bool waiting) { return deviceWait(waiting); });
        m_copier.setPublishedHook(
            [this](std::size_t index, const Expected<void>& outcome) { published(index, outcome); });
        if (m_options.verify) {
            m_copier.hashDataInto(&m_hasher);
        }
    }

    Expected<RunReport> run();

private:
    // One entry: found (copied or there already), an error (logged), a stop in the middle of a copy, or a
    // copy held for its name, whose outcome comes later (see published()).
    enum class Outcome { Found, Error, Interrupted, Later };
    // A held copy's entry: what its outcome needs.
    struct HeldCopy {
        std::string name;
        std::string source;
        std::optional<FileId> file; // the source's, when the names needed it
    };

    // Reads the playlist; a failure is why the run can't start, a stop ends it at once.
    Expected<void> readList();
    // Works out what the run would do (runplan.h); a failure is why it can't start, a stop ends it at once.
    Expected<void> makePlan();
    void dryRun();
    void loop();
    std::optional<std::string> resolve(std::size_t index);
    Outcome copy(std::size_t index, const std::string& source);
    bool useFolder(int destDir);
    Outcome write(std::size_t index, const std::string& name, const std::string& source, int destDir,
                  const std::optional<FileId>& file);
    void published(std::size_t index, const Expected<void>& outcome);
    Outcome copied(std::size_t index, const std::string& name, const std::string& source,
                   const Expected<void>& outcome, const std::optional<FileId>& file);
    void count(Outcome outcome);
    Outcome nameTaken(std::size_t index, const std::string& source, std::size_t earlier);
    Outcome there(std::size_t index, const std::string& source, const std::string& name);
    void finish();
    // With verify: notes the copy just made for the entry, to be read back at the end.
    void noteCopy(std::size_t index, const std::string& name);
    // Reads the copies back from their devices; a stop ends the run.
    void verify();

    // Names, placing and the written playlist, as the options ask (see destinationnames.h,
    // playlistwriting.h).
    std::string destinationName(std::size_t index, const std::string& source, std::optional<FileId>& file);
    Outcome foundThere(std::size_t index, const std::string& source, const std::string& name,
                       const std::optional<FileId>& file);
    Outcome madeEarlier(std::size_t index, const std::string& source, const std::string& name,
                        std::size_t earlier, const std::optional<FileId>& file);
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
    // Every line goes out through here, with control characters shown escaped (see logtext.h), in the order
    // of the entries it is about (see entrylog.h).
    void log(const std::string& line) { m_log.add(m_current, escapeControls(line)); }
    // The entry as the log shows it (see entrytext.h).
    std::string shown(std::size_t index) const {
        return displayedEntry(m_list[index], m_start.kind->spelling, m_codePage ? &*m_codePage : nullptr);
    }
    // A stop asked for, or the destination gone (looked at no more than once per destinationCheckInterval).
    bool stopRequested() {
        return (m_hooks.stopRequested && m_hooks.stopRequested()) || destinationGone(false);
    }
    // True once the destination's path no longer leads to the folder the run holds; now: look at it now.
    bool destinationGone(bool now);

    // Half the "at least once a second" a user is promised, so that a slow stat still keeps it.
    static constexpr std::chrono::milliseconds destinationCheckInterval{500};

    RunStart& m_start;
    const CopyRunHooks& m_hooks;
    const RunOptions& m_options;
    DestinationNames& m_names;
    PlacedEntries m_placed;
    RunReport m_report;
    EntryList m_list;
    std::optional<CodePage> m_codePage; // the playlist's, when its text is in one
    std::optional<EntryResolver> m_resolver;
    std::optional<RunPlan> m_plan; // made before the first entry
    FileCopier m_copier;
    DestinationFolder m_destination;
    FolderLock m_lock;                  // of the folder the run uses now
    std::optional<FileId> m_usedFolder; // which that is
    FlushList m_flushList;
    ContentHasher m_hasher; // of the copy under way's source data, with verify
    CopyVerifier m_verifier;
    bool m_stoppedVerifying = false;
    EntryLog m_log;
    std::size_t m_current = EntryLog::noEntry;              // the entry the lines logged now are about
    std::unordered_map<std::size_t, HeldCopy> m_heldCopies; // by entry
    // With verify: the digests of copies held for their names, taken when their data was all read.
    std::unordered_map<std::size_t, ContentDigest> m_heldDigests;
    // With verify: by the entry whose copy it is, the later entries that found that copy as theirs.
    std::unordered_map<std::size_t, std::vector<std::size_t>> m_sharers;
    RunProgress m_progress;
    std::chrono::steady_clock::time_point m_waitStarted; // of the wait under way or the last one
    std::chrono::steady_clock::time_point m_waitEnded;
    std::chrono::steady_clock::time_point m_destinationChecked;
    bool m_destinationGone = false;
    std::uint64_t m_bytesBefore = 0; // of the files copied before the one under way
};

Expected<RunReport> CopyRun::run() {
    if (auto opened = m_destination.open(std::move(m_start.destinationFolder), m_start.destination);
        !opened) {
        return fail(Failure::system(
            opened.error().error, messages::unreadableDestination(m_start.destination, opened.error().text)));
    }
    m_destinationChecked = std::chrono::steady_clock::now();
    try {
        auto read = readList();
        if (read) {
            read = makePlan();
        }
        if (!read) {
            if (!read.error().isStop()) {
                return fail(std::move(read.error()));
            }
            m_report.ending = RunReport::Ending::Stopped;
        } else if (m_options.dryRun) {
            dryRun();
            return m_report;
        } else {
            loop();
        }
        finish();
    } catch (const std::exception& error) {
        m_current = EntryLog::noEntry;
        try { // the copies held for their names get them, if the system still can
            m_copier.publishHeld();
        } catch (const std::exception&) {
        }
        m_log.flush();
        m_report.ending = RunReport::Ending::Failed;
        m_report.entries = m_list.size();
        log(messages::summary(m_report.found, m_report.entries));
        log(error.what());
    }
    return m_report;
}

Expected<void> CopyRun::readList() {
    const std::string musicFolder = absolutePath(m_options.musicFolder);
    if (!musicFolder.empty() && !directoryExists(musicFolder)) {
        return fail(
            Failure::of(Failure::Kind::NotAFolder, messages::musicFolderNotAFolder(m_options.musicFolder)));
    }
    // Titles and durations are read only for a playlist to be written: they cost memory and time otherwise.
    PlaylistKind kind = *m_start.kind;
    if (m_options.writePlaylist != PlaylistWriting::None) {
        kind.parse = kind.parseWithDetails;
    }
    auto list = readPlaylist(m_start.playlistFile.get(), m_start.playlistStat, kind, m_options.codePage,
                             m_hooks.stopRequested);
    m_start.playlistFile.reset();
    if (!list) {
        if (!list.error().isStop()) {
            list.error().text = messages::unreadablePlaylist(m_start.playlist, list.error().text);
        }
        return fail(std::move(list.error()));
    }
    m_list = std::move(list->entries);
    if (m_list.size() ==
        0) { // a binary file under a playlist's name reads as no entries, as does an empty list
        return fail(Failure::of(Failure::Kind::Other, messages::noEntries(m_start.playlist)));
    }
    m_resolver.emplace(m_start.playlistFolder.get(), m_start.kind->spelling);
    m_resolver->lookBelow(musicFolder);
    if (!list->codePage.empty()) {
        if (auto codePage = CodePage::open(list->codePage)) {
            m_codePage = std::move(*codePage);
            m_resolver->readEntriesIn(*m_codePage);
        }
    }
    m_progress = {};
    m_progress.entries = m_list.size();
    m_names.startPlaylist(m_list.size());
    m_placed.reset(m_list.size(), m_options.writePlaylist != PlaylistWriting::None);
    return {};
}

Expected<void> CopyRun::makePlan() {
    auto plan = planRun(m_list, *m_resolver, m_start.playlistFolder.get(), m_destination, m_destination.fd(),
                        &m_hooks.stopRequested);
    if (!plan) {
        return fail(std::move(plan.error()));
    }
    m_plan = std::move(*plan);
    // Not one of the files fits: refused in one line rather than a line per file.
    if (!m_options.dryRun && m_plan->noRoomForAny()) {
        return fail(Failure::of(
            Failure::Kind::Other,
            messages::noRoomForAny(m_start.destination, m_plan->smallestNeed, usable(m_plan->room))));
    }
    if (!m_options.dryRun && m_plan->leftOut() > 0 && m_hooks.confirmShortfall &&
        !m_hooks.confirmShortfall(*m_plan)) {
        return fail(Failure::of(Failure::Kind::Other, messages::notStartedForRoom()));
    }
    return {};
}

void CopyRun::dryRun() {
    const auto count = m_plan ? logPlan(
                                    *m_plan, [this](std::size_t index) { return shown(index); },
                                    [this](const std::string& line) { log(line); })
                              : DryRunCount{};
    m_report.found = count.found;
    m_report.errors = count.errors;
    m_report.entries = m_list.size();
}

void CopyRun::loop() {
    const std::size_t entries = m_list.size();
    for (std::size_t index = 0; index < entries; ++index) {
        m_current = index;
        Outcome outcome = Outcome::Interrupted;
        if (!stopRequested()) {
            const auto source = resolve(index);
            outcome = source ? copy(index, *source) : Outcome::Error;
        }
        if (outcome == Outcome::Interrupted) {
            m_report.ending = RunReport::Ending::Stopped;
            return;
        }
        count(outcome);
        entryDone(index);
    }
}

void CopyRun::count(Outcome outcome) {
    if (outcome == Outcome::Found || outcome == Outcome::Error) {
        ++(outcome == Outcome::Found ? m_report.found : m_report.errors);
    }
}

// The path of the file the entry names; nothing (and the entry logged) when it names none.
std::optional<std::string> CopyRun::resolve(std::size_t index) {
    if (m_list.cut(index)) {
        log(messages::entryTooLong(m_list[index]));
        return std::nullopt;
    }
    // The plan resolved every entry already.
    auto source = m_plan ? m_plan->entries[index].source : m_resolver->resolve(m_list[index]);
    if (!source) {
        log(messages::missingEntry(shown(index)));
    }
    return source;
}

// Copies the entry's file into the destination under the file's own name, unless that name is taken.
CopyRun::Outcome CopyRun::copy(std::size_t index, const std::string& source) {
    if (!useFolder(m_destination.fd())) {
        return Outcome::Interrupted;
    }
    std::optional<FileId> file;
    const std::string name = destinationName(index, source, file);
    // An earlier entry's copy waits for this very name: its outcome decides this one's.
    if (m_copier.holding(name) && !m_copier.publishHeld()) {
        return Outcome::Interrupted;
    }
    const auto holder = m_destination.holder(name);
    if (holder.kind == DestinationFolder::Holder::Kind::Other) {
        return foundThere(index, source, name, file);
    }
    if (holder.kind == DestinationFolder::Holder::Kind::None && destinationGone(true)) {
        return Outcome::Interrupted; // no new file goes into a folder the user no longer sees there
    }
    if (holder.kind == DestinationFolder::Holder::Kind::Made) {
        return madeEarlier(index, source, name, holder.entry, file);
    }
    if (m_plan) { // nothing is opened for writing for a file that can't fit
        if (const auto room = checkRoomFor(m_destination.fd(), m_plan->entries[index].size); !room) {
            log(messages::failedEntry(shown(index), room.error().text));
            return Outcome::Error;
        }
    }
    return write(index, name, source, m_destination.fd(), file);
}

// Writes the entry's copy. Its outcome is known at once, or Later where the copy is held for its name.
CopyRun::Outcome CopyRun::write(std::size_t index, const std::string& name, const std::string& source,
                                int destDir, const std::optional<FileId>& file) {
    m_log.await(index); // before the write: a held copy's outcome may come within it
    m_heldCopies.emplace(index, HeldCopy{name, source, file});
    if (m_options.verify) {
        m_hasher.reset();
    }
    const auto written =
        m_copier.write(m_start.playlistFolder.get(), source, destDir, m_destination.id(), name, index,
                       [this](std::uint64_t done, std::uint64_t total) { return copyProgress(done, total); });
    if (written && *written == FileCopier::Written::Held) {
        if (m_options.verify && m_heldCopies.count(index) != 0) { // not named within the write
            m_heldDigests.emplace(index, m_hasher.digest());
        }
        return Outcome::Later;
    }
    m_heldCopies.erase(index);
    const Outcome outcome =
        copied(index, name, source, written ? Expected<void>{} : fail(written.error()), file);
    m_log.arrived(index);
    return outcome;
}

// The outcome of a copy that was held for its name.
void CopyRun::published(std::size_t index, const Expected<void>& outcome) {
    const auto held = m_heldCopies.extract(index);
    const std::size_t current = std::exchange(m_current, index);
    count(copied(index, held.mapped().name, held.mapped().source, outcome, held.mapped().file));
    m_current = current;
    m_log.arrived(index);
}

// What a copy's outcome makes of its entry: found once the copy has its name, an error otherwise.
CopyRun::Outcome CopyRun::copied(std::size_t index, const std::string& name, const std::string& source,
                                 const Expected<void>& outcome, const std::optional<FileId>& file) {
    if (!outcome && outcome.error().isStop()) {
        return Outcome::Interrupted;
    }
    // A name taken meanwhile may be this run's own copy of an earlier entry, where the file system takes the
    // two names for one ("Track 01.mp3", "track 01.mp3" on exFAT).
    if (!outcome && outcome.error().kind == Failure::Kind::System && outcome.error().error == EEXIST) {
        if (const auto holder = m_destination.holder(name);
            holder.kind == DestinationFolder::Holder::Kind::Made) {
            return madeEarlier(index, source, name, holder.entry, file);
        }
    }
    if (!outcome) {
        log(failedCopyLine(index, name, outcome.error()));
        return Outcome::Error;
    }
    m_destination.addMade(name, index);
    if (m_options.verify) {
        noteCopy(index, name);
    }
    placed(index, name, file);
    m_flushList.add(m_destination.device(), m_destination.path());
    m_bytesBefore = m_progress.bytesCopied;
    ++m_progress.filesCopied;
    return Outcome::Found;
}

// Takes the open destination folder for this run, unless it has it already: waits while another run copies
// there (see folderlock.h), then clears away what killed runs left there. False when a stop ended the wait.
bool CopyRun::useFolder(int destDir) {
    if (m_usedFolder && *m_usedFolder == m_destination.id()) {
        return true;
    }
    m_lock.release();
    auto lock = FolderLock::take(
        destDir, [this] { log(messages::waitingForFolder(m_destination.path())); },
        [this] { return stopRequested(); });
    if (!lock && lock.error().isStop()) {
        return false;
    }
    if (lock) { // else the folder could not be opened again to lock it: the copies will say why
        m_lock = std::move(*lock);
    }
    m_usedFolder = m_destination.id();
    m_copier.useFolder(destDir, m_destination.id());
    return true;
}

// An entry whose name a file the run did not make holds: found when that file is a copy of the entry's (an
// earlier run's), an error otherwise. The file is left as it is either way.
CopyRun::Outcome CopyRun::there(std::size_t index, const std::string& source, const std::string& name) {
    struct stat sourceStat {};
    if (sys::fstatat(m_start.playlistFolder.get(), source.c_str(), &sourceStat, 0) == 0 &&
        m_destination.holdsCopyOf(name, sourceStat)) {
        return Outcome::Found;
    }
    log(messages::differentFile(shown(index)));
    return Outcome::Error;
}

// An entry whose name this run made a file under for an earlier entry: found, and placed there, when that
// file is this entry's too. With verify, it shares the fate of that copy's reading back.
CopyRun::Outcome CopyRun::madeEarlier(std::size_t index, const std::string& source, const std::string& name,
                                      std::size_t earlier, const std::optional<FileId>& file) {
    const Outcome outcome = nameTaken(index, source, earlier);
    if (outcome == Outcome::Found) {
        placed(index, name, file);
        if (m_options.verify) {
            m_sharers[earlier].push_back(index);
        }
    }
    return outcome;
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
    log(messages::nameTaken(shown(index), shown(earlier)));
    return Outcome::Error;
}

// Settles what was copied and logs the summary line, and after a stop the stopped line.
void CopyRun::finish() {
    m_current = EntryLog::noEntry;
    // Copies held for their names get them, after a stop too: what they wait for is within the bound.
    if (!m_copier.publishHeld() && m_report.ending == RunReport::Ending::Finished) {
        m_report.ending = RunReport::Ending::StoppedWhileFlushing;
    }
    // A stopped run flushes nothing more: what was copied is complete, and a stop means "stop now". The same
    // holds for a stop while the flush waits.
    if (m_report.ending == RunReport::Ending::Finished &&
        !m_flushList.flush(
            m_copier.writeBehind(), [this](const std::string& line) { log(line); }, m_report.errors)) {
        m_report.ending = RunReport::Ending::StoppedWhileFlushing;
    }
    m_log.flush();
    if (destinationGone(true)) {
        m_report.ending = RunReport::Ending::DestinationGone;
    }
    if (m_report.ending == RunReport::Ending::Finished && m_options.verify) {
        verify();
    }
    // A stopped run writes no playlist: a stop means "stop now", and a playlist of this program's there
    // before is left as it was, naming only files that are there. Written once every copy has its name and
    // has been read back, so that it names only copies that stay.
    if (m_report.ending == RunReport::Ending::Finished) {
        writePlaylist();
    }
    m_report.entries = m_list.size();
    log(messages::summary(m_report.found, m_report.entries));
    if (m_report.ending == RunReport::Ending::DestinationGone) {
        log(messages::destinationGone());
    } else if (m_stoppedVerifying) {
        log(messages::stoppedVerifying());
    } else if (m_report.ending != RunReport::Ending::Finished) {
        log(messages::stopped(m_report.ending == RunReport::Ending::StoppedWhileFlushing));
    }
}

// Its digest: taken when its write ended if it was held for its name, else the hasher's now (the copy named
// within its own write, or right after it).
void CopyRun::noteCopy(std::size_t index, const std::string& name) {
    ContentDigest digest = m_hasher.digest();
    if (const auto held = m_heldDigests.find(index); held != m_heldDigests.end()) {
        digest = held->second;
        m_heldDigests.erase(held);
    }
    const std::string path = m_destination.path() + "/" + name;
    struct stat st {};
    if (sys::fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        m_verifier.add(path, FileId{st.st_dev, st.st_ino}, index, digest);
    }
}

// After the flush, so that what is read back is what the device holds: see copyverifier.h.
void CopyRun::verify() {
    m_progress.verifying = true;
    m_progress.copiesToVerify = m_verifier.size();
    report();
    const auto failed = m_verifier.verifyAll(&m_hooks.stopRequested, [this](std::size_t done) {
        m_progress.copiesVerified = done;
        report();
    });
    if (!failed) {
        m_report.ending = RunReport::Ending::StoppedWhileFlushing;
        m_stoppedVerifying = true;
        return;
    }
    // The entries that found an earlier entry's copy lose it with that copy, and none stays in the playlist.
    for (const auto& copy : *failed) {
        std::vector<std::size_t> lost{copy.entry};
        if (const auto sharers = m_sharers.find(copy.entry); sharers != m_sharers.end()) {
            lost.insert(lost.end(), sharers->second.begin(), sharers->second.end());
        }
        for (const std::size_t index : lost) {
            log(messages::failedEntry(shown(index), copy.reason));
            m_placed.placed(index, std::string());
            --m_report.found;
            ++m_report.errors;
        }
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

// An entry whose name a file the run did not make holds: an error when an earlier playlist of the batch put
// a different file there under that name, else as there() finds it.
CopyRun::Outcome CopyRun::foundThere(std::size_t index, const std::string& source, const std::string& name,
                                     const std::optional<FileId>& file) {
    if (file) {
        if (const std::string* other = m_names.placedForOther(m_destination.id(), name, *file)) {
            log(messages::nameTaken(shown(index), *other));
            return Outcome::Error;
        }
    }
    const Outcome outcome = there(index, source, name);
    if (outcome == Outcome::Found) {
        placed(index, name, file);
    }
    return outcome;
}

void CopyRun::placed(std::size_t index, const std::string& name, const std::optional<FileId>& file) {
    if (file) {
        m_names.placed(m_destination.id(), *file, name, m_list[index]);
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
        return messages::nameRefused(shown(index));
    }
    return messages::failedEntry(shown(index), failure.text);
}

// The playlist of what is in the destination now, when the options ask for one.
void CopyRun::writePlaylist() {
    if (m_options.writePlaylist == PlaylistWriting::None) {
        return;
    }
    const PlaylistKind& kind = writtenKind(*m_start.kind, m_options.writePlaylist);
    const int dir = m_destination.fd();
    const std::string name = m_names.playlistName(
        m_destination.id(),
        writtenPlaylistName(m_start.playlist, m_options.writePlaylist, m_options.safeNames));
    const auto title = std::string_view(name).substr(0, name.size() - extractFileExt(name).size());
    const WrittenPlaylist written = writtenPlaylistText(m_list, m_placed.names(), kind, title);
    for (const std::size_t index : written.leftOut) {
        log(messages::leftOutOfPlaylist(shown(index), name));
        ++m_report.errors;
    }
    if (auto published = publishPlaylist(dir, name, written.text); !published) {
        log(messages::playlistNotWritten(name, published.error().text));
        ++m_report.errors;
        return;
    }
    // Its data was settled before its name; the name reaches the device now, after the copies' flush.
    if (sys::syncfs(dir) != 0) {
        log(messages::flushFailed(m_destination.path(), Failure::system(errno).text));
        ++m_report.errors;
    }
}

bool CopyRun::destinationGone(bool now) {
    if (m_destinationGone) {
        return true;
    }
    const auto at = std::chrono::steady_clock::now();
    if (!now && at - m_destinationChecked < destinationCheckInterval) {
        return false;
    }
    m_destinationChecked = at;
    m_destinationGone = destinationMoved(m_start);
    return m_destinationGone;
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
        m_progress.bytesCopied = m_bytesBefore + done;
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
