/*
 * Runs one copy at a time on its own std::thread and shares state with it through members.
 * Destination, log lines and progress pass under m_mutex, the stop request through an atomic;
 * m_outcome has no lock and is settled once the thread is joined. A joinable m_thread marks a run
 * under way, from start() to the join in onThreadEnded().
 */
#include "backgroundrun.h"

#include <utility>

BackgroundRun::BackgroundRun(QObject* parent) : QObject(parent) {}

BackgroundRun::~BackgroundRun() {
    if (m_thread.joinable()) {
        requestStop();
        m_thread.join();
    }
}

bool BackgroundRun::start(const QByteArray& playlist) {
    if (m_thread.joinable()) {
        return false;
    }
    // Reset here, so that a stop asked for between two runs doesn't end the next one at once.
    m_stop = false;
    m_outcome = {};
    {
        const std::lock_guard lock(m_mutex);
        m_lines.clear();
        m_progress = {};
    }
    m_thread = std::thread([this, path = playlist.toStdString()] { run(path); });
    return true;
}

void BackgroundRun::setDestination(const QByteArray& folder) {
    const std::lock_guard lock(m_mutex);
    m_destination = folder.toStdString();
}

QByteArray BackgroundRun::destination() const {
    const std::lock_guard lock(m_mutex);
    return QByteArray::fromStdString(m_destination);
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
void BackgroundRun::run(const std::string& playlist) {
    carrytune::CopyRunHooks hooks;
    hooks.destination = [this] {
        const std::lock_guard lock(m_mutex);
        return m_destination;
    };
    hooks.log = [this](std::string_view line) { log(line); };
    hooks.progress = [this](const carrytune::RunProgress& progress) {
        {
            const std::lock_guard lock(m_mutex);
            m_progress = progress;
        }
        // Called with the mutex released, as an observer that calls progress() or setDestination()
        // would otherwise deadlock on it.
        if (m_observer) {
            m_observer(progress);
        }
    };
    hooks.stopRequested = [this] { return m_stop.load(std::memory_order_relaxed); };

    m_outcome = carrytune::runCopy(playlist, hooks.destination(), hooks);
    if (!m_outcome) {
        log(m_outcome.error().text);
    }
    // Queued to the object's own thread, since a thread can't join itself.
    QMetaObject::invokeMethod(this, &BackgroundRun::onThreadEnded, Qt::QueuedConnection);
}

void BackgroundRun::onThreadEnded() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
    emit finished();
}
