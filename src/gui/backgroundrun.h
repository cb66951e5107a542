#pragma once
// A copy run on a thread of its own, so that the window goes on answering whatever the disk does.
//
// start() runs carrytune::runCopy on a new thread with the same hooks the command line gives it; the GUI
// thread only reads what the run reports. Log lines queue up in order until takeLines() moves them out; the
// latest progress waits in progress(). The destination is asked for before each entry on the run's thread:
// setDestination() may change it at any time and the entries still to come go to the new folder. A run that
// cannot start (no such playlist, destination not a folder, an extension the program does not read, an
// unreadable playlist) logs one line saying why; a stopped run logs the summary so far and the stopped line.
// finished() is emitted on the GUI thread after the run's last line is queued and its thread has ended.
//
// requestStop() makes the run end at its next entry or chunk, the partial copy removed. Destroying the object
// during a run stops it and waits for its thread.

#include "run/copyrun.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class BackgroundRun : public QObject {
    Q_OBJECT

public:
    explicit BackgroundRun(QObject* parent = nullptr);
    ~BackgroundRun() override;

    // Starts the run of playlist (a path as bytes); false, and nothing done, while a run is under way.
    bool start(const QByteArray& playlist, const carrytune::RunOptions& options = {});
    // True from start() until finished() is emitted.
    bool isRunning() const { return m_thread.joinable(); }
    // Asks the run under way to stop; nothing when none is.
    void requestStop() { m_stop = true; }

    // The folder the entries still to come are copied into (bytes, as the file system names it).
    void setDestination(const QByteArray& folder);
    QByteArray destination() const;

    // Appends the log lines queued since the last call to lines, in the order they were written. The run's
    // thread decodes them (UTF-8), so that this thread only shows them.
    void takeLines(QStringList& lines);
    // The progress last reported.
    carrytune::RunProgress progress() const;
    // How the last run went, or why it could not start; valid after finished().
    const carrytune::Expected<carrytune::RunReport>& outcome() const { return m_outcome; }

    // Called on the run's thread with each progress report, before the run goes on; the run waits for it.
    // Lets a test hold a run at a chosen point. Set it only while no run is under way.
    void setProgressObserver(std::function<void(const carrytune::RunProgress&)> observer);
    // Asked on the GUI thread, while the run waits, when not all of a run's files fit (see
    // CopyRunHooks::confirmShortfall); true copies what fits. A stop meanwhile answers no. Unset: what fits
    // is copied.
    void setShortfallQuestion(std::function<bool(const carrytune::RunPlan&)> question) {
        m_question = std::move(question);
    }

signals:
    void finished();

private:
    void run(const std::string& playlist);
    void log(std::string_view line);
    void onThreadEnded();
    bool askShortfall(const carrytune::RunPlan& plan);

    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    carrytune::Expected<carrytune::RunReport> m_outcome;
    std::function<void(const carrytune::RunProgress&)> m_observer;
    std::function<bool(const carrytune::RunPlan&)> m_question;
    carrytune::RunOptions m_options; // of the run under way

    mutable std::mutex m_mutex; // guards what follows
    std::string m_destination;
    QStringList m_lines;
    carrytune::RunProgress m_progress;
};
