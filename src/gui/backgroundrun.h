#pragma once
// A copy run on a thread of its own, so that the window goes on answering whatever the disk does.
//
// start() runs carrytune::runCopy on a new thread with the same hooks the command line gives it, for each
// playlist given, one after the other into the one destination given, each with its own block of lines as
// the command line prints them; the GUI thread only reads what the runs report. The destination is fixed
// for the whole start: the folder chosen afterwards is the next start's. Log lines queue up in order until
// takeLines() moves them out; the latest progress waits in progress(). A run that cannot start (no such
// playlist, destination not a folder, an extension the program does not read, an unreadable playlist) logs
// one line saying why, and the next playlist follows; a stopped run logs the summary so far and the stopped
// line, and ends the queue. finished() is emitted on the GUI thread after the last line is queued and the
// thread has ended.
//
// requestStop() makes the run end at its next entry or chunk, the partial copy removed. Destroying the object
// during a run stops it and waits for its thread.

#include "run/copyrun.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class BackgroundRun : public QObject {
    Q_OBJECT

public:
    explicit BackgroundRun(QObject* parent = nullptr);
    ~BackgroundRun() override;

    // Starts the runs of playlists (paths as bytes) into destination; false, and nothing done, while a run
    // is under way.
    bool start(const QList<QByteArray>& playlists, const QByteArray& destination,
               const carrytune::RunOptions& options = {});
    // True from start() until finished() is emitted.
    bool isRunning() const { return m_thread.joinable(); }
    // Asks the run under way to stop; nothing when none is.
    void requestStop() { m_stop = true; }

    // The folder of the last start (bytes, as the file system names it).
    QByteArray destination() const { return m_destination; }
    // The playlist under way (or the last one): its number from 1, of how many.
    int playlistNumber() const { return m_playlistNumber.load(); }
    int playlistCount() const { return m_playlistCount; }

    // Appends the log lines queued since the last call to lines, in the order they were written. The run's
    // thread decodes them (UTF-8), so that this thread only shows them.
    void takeLines(QStringList& lines);
    // The progress last reported.
    carrytune::RunProgress progress() const;
    // How the last playlist's run went, or why it could not start; valid after finished().
    const carrytune::Expected<carrytune::RunReport>& outcome() const { return m_outcome; }

    // Called on the run's thread with each progress report, before the run goes on; the run waits for it.
    // Lets a test hold a run at a chosen point. Set it only while no run is under way.
    void setProgressObserver(std::function<void(const carrytune::RunProgress&)> observer);

signals:
    void finished();

private:
    void run(const std::vector<std::string>& playlists, const std::string& destination,
             const carrytune::RunOptions& options);
    void log(std::string_view line);
    void onThreadEnded();

    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    carrytune::Expected<carrytune::RunReport> m_outcome;
    std::function<void(const carrytune::RunProgress&)> m_observer;

    QByteArray m_destination;
    int m_playlistCount = 0;
    std::atomic<int> m_playlistNumber = 0;

    mutable std::mutex m_mutex; // guards what follows
    QStringList m_lines;
    carrytune::RunProgress m_progress;
};
