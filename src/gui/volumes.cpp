/*
 * Asks volumes for their space without making the caller wait for any of them. ask() gets one
 * Pending per mount point from askSpace(), which starts a detached thread or joins a question
 * still open. The thread fills the Pending under its mutex, and answers() copies out what has come
 * so far. The map of questions is shared by all probes, so a hung volume is remembered even when
 * the probe that asked is gone.
 */
#include "volumes.h"

#include "fs/mounttable.h"
#include "timelimit.h"

#include <QLocale>
#include <map>
#include <mutex>
#include <optional>
#include <sys/statvfs.h>
#include <thread>

// Owned jointly by the map, the probes and the thread, so it outlives whichever goes first. An
// empty answer means the thread is still waiting.
struct VolumeSpaceProbe::Pending {
    std::mutex mutex;
    std::optional<VolumeSpace> answer;
};

namespace {

// The questions whose thread has not come back yet, by mount point, so that a hung volume holds one thread
// at most. Touched on the GUI thread only; a thread only fills its own Pending.
std::map<std::string, std::shared_ptr<VolumeSpaceProbe::Pending>>& unanswered() {
    static std::map<std::string, std::shared_ptr<VolumeSpaceProbe::Pending>> questions;
    return questions;
}

std::shared_ptr<VolumeSpaceProbe::Pending> askSpace(const std::string& mountPoint) {
    auto& questions = unanswered();
    // An open question is shared; an answered one is asked again. The lock ends with this block,
    // before the assignment below can destroy the old Pending and its mutex.
    if (const auto asked = questions.find(mountPoint); asked != questions.end()) {
        const std::lock_guard lock(asked->second->mutex);
        if (!asked->second->answer) {
            return asked->second;
        }
    }
    auto pending = std::make_shared<VolumeSpaceProbe::Pending>();
    questions[mountPoint] = pending;
    std::thread([pending, mountPoint] {
        struct statvfs fs {};
        VolumeSpace space;
        // Called without the lock: a hung statvfs holding it would block answers() too.
        if (::statvfs(mountPoint.c_str(), &fs) == 0) {
            // Both counts are in units of f_frsize: 1,000,000 blocks of 4096 bytes give
            // 4,096,000,000, shown as 4.1 GB. They are widened first so that the product is
            // computed in 64 bits.
            space = {VolumeSpace::State::Answered, std::uint64_t(fs.f_blocks) * fs.f_frsize,
                     std::uint64_t(fs.f_bavail) * fs.f_frsize};
        } else {
            space.state = VolumeSpace::State::Unreadable;
        }
        const std::lock_guard lock(pending->mutex);
        pending->answer = space;
    }).detach();
    return pending;
}

} // namespace

std::vector<carrytune::Volume> systemVolumes() {
    return carrytune::pickVolumes(carrytune::readMountTable());
}

QString describeSpace(const VolumeSpace& space) {
    const QLocale locale;
    switch (space.state) {
    case VolumeSpace::State::Answered:
        return QStringLiteral("%1, %2 free")
            .arg(locale.formattedDataSize(qint64(space.total), 1, QLocale::DataSizeSIFormat),
                 locale.formattedDataSize(qint64(space.free), 1, QLocale::DataSizeSIFormat));
    case VolumeSpace::State::Unreadable:
        return QStringLiteral("size unknown");
    case VolumeSpace::State::NotAnswering:
        return QStringLiteral("not answering");
    case VolumeSpace::State::Asking:
        break;
    }
    return {};
}

void VolumeSpaceProbe::ask(const std::vector<std::string>& mountPoints) {
    m_pending.clear();
    // A volume still hung from an earlier question gets the full limit again, and counts as Asking
    // until it has passed.
    m_asked = std::chrono::steady_clock::now();
    for (const auto& mountPoint : mountPoints) {
        m_pending.push_back(askSpace(mountPoint));
    }
}

std::vector<VolumeSpace> VolumeSpaceProbe::answers() const {
    const bool late = std::chrono::steady_clock::now() - m_asked >= fileSystemTimeLimit;
    std::vector<VolumeSpace> spaces;
    for (const auto& pending : m_pending) {
        const std::lock_guard lock(pending->mutex);
        VolumeSpace space = pending->answer.value_or(VolumeSpace{});
        // Only the copy is marked, so an answer that comes after the limit still replaces
        // NotAnswering at the next call.
        if (!pending->answer && late) {
            space.state = VolumeSpace::State::NotAnswering;
        }
        spaces.push_back(space);
    }
    return spaces;
}

bool VolumeSpaceProbe::settled() const {
    // Once the limit has passed answers() leaves nothing Asking, so this turns true even with a
    // hung volume. It is also true when nothing was asked.
    for (const VolumeSpace& space : answers()) {
        if (space.state == VolumeSpace::State::Asking) {
            return false;
        }
    }
    return true;
}
