#include "backgroundrun.h"

#include "run/severalplaylists.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <utility>

BackgroundRun::BackgroundRun(QObject* parent) : QObject(parent) {}

BackgroundRun::~BackgroundRun() {
    if (m_thread.joinable()) {
        requestStop();
        m_thread.join();
    }
}

bool BackgroundRun::start(const QList<QByteArray>& playlists, const QByteArray& destination,
                          const carrytune::RunOptions& options) {
    if (m_thread.joinable()) {
        return false;
    }
    m_stop = false;
    m_outcome = {};
    m_destination = destination;
    m_playlistCount = static_cast<int>(std::max<qsizetype>(playlists.size(), 1));
    m_playlistNumber = 0;
    {
        const std::lock_guard lock(m_mutex);
        m_lines.clear();
        m_progress = {};
    }
    std::vector<std::string> paths;
    for (const QByteArray& playlist : playlists) {
        paths.push_back(playlist.toStdString());
    }
    if (paths.empty()) {
        paths.emplace_back(); // answered "choose a playlist first"
    }
    m_thread = std::thread([this, paths = std::move(paths), folder = destination.toStdString(), options] {
        run(paths, folder, options);
    });
    return true;
}

void BackgroundRun::takeLines(QStringList& lines) {
    const std::lock_guard lock(m_mutex);
    // Swapping keeps the lock short however many lines have queued.
    if (lines.isEmpty()) {
        lines.swap(m_lines);
        return;
    }
    lines += m_lines;
    m_lines.clear();
}

carrytune::RunProgress BackgroundRun::progress() const {
    const std::lock_guard lock(m_mutex);
    return m_progress;
}

void BackgroundRun::setProgressObserver(std::function<void(const carrytune::RunProgress&)> observer) {
    m_observer = std::move(observer);
}

void BackgroundRun::log(std::string_view line) {
    QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    const std::lock_guard lock(m_mutex);
    m_lines.append(std::move(text));
}

// On the run's thread.
void BackgroundRun::run(const std::vector<std::string>& playlists, const std::string& destination,
                        const carrytune::RunOptions& options) {
    carrytune::CopyRunHooks hooks;
    hooks.log = [this](std::string_view line) { log(line); };
    hooks.progress = [this](const carrytune::RunProgress& progress) {
        {
            const std::lock_guard lock(m_mutex);
            m_progress = progress;
        }
        if (m_observer) {
            m_observer(progress);
        }
    };
    hooks.stopRequested = [this] { return m_stop.load(std::memory_order_relaxed); };
    if (m_question) {
        hooks.confirmShortfall = [this](const carrytune::RunPlan& plan) { return askShortfall(plan); };
    }

    using Ending = carrytune::RunReport::Ending;
    // One batch: a file the playlists share is copied once (once per folder), as on the command line.
    carrytune::PlaylistBatch batch(options, playlists.size());
    for (const std::string& playlist : playlists) {
        ++m_playlistNumber;
        m_outcome = batch.run(playlist, destination, hooks);
        if (!m_outcome) {
            log(m_outcome.error().text);
        } else if (m_outcome->ending != Ending::Finished) {
            break; // stopped, or the destination went away: the playlists after it wait for another start
        }
        if (m_stop) {
            break;
        }
    }
    QMetaObject::invokeMethod(this, &BackgroundRun::onThreadEnded, Qt::QueuedConnection);
}

// On the run's thread: the question is put to the GUI thread, and its answer awaited, a stop meanwhile
// answering no. Not a blocking queued call: the GUI thread may be waiting for this thread's end.
bool BackgroundRun::askShortfall(const carrytune::RunPlan& plan) {
    auto answer = std::make_shared<std::promise<bool>>();
    auto answered = answer->get_future();
    // The figures only, by value: the run's plan is gone once a stop has ended the wait.
    carrytune::RunPlan figures;
    figures.room = plan.room;
    figures.toCopy = plan.toCopy;
    figures.noRoom = plan.noRoom;
    figures.tooLarge = plan.tooLarge;
    figures.bytesToCopy = plan.bytesToCopy;
    figures.spaceNeeded = plan.spaceNeeded;
    figures.smallestNeed = plan.smallestNeed;
    QMetaObject::invokeMethod(
        this, [this, answer, figures] { answer->set_value(!m_stop && m_question(figures)); },
        Qt::QueuedConnection);
    while (answered.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (m_stop) {
            return false;
        }
    }
    return answered.get();
}

void BackgroundRun::onThreadEnded() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
    emit finished();
}
