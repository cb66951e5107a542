/*
 * Turns progress reports into a position, a pace and an estimate of the time left. add() feeds a
 * sliding window of samples, bytesPerSecond() takes the slope between its two ends, and text()
 * combines that rate with the latest progress.
 */
#include "runpace.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

// The pace is measured over this long, and shown once the run has gone on for the first part of it.
constexpr std::chrono::seconds window{5};
constexpr std::chrono::seconds firstShown{2};

// Rounded up to whole seconds: 71.2 gives 72, shown as "1:12"; 3661 gives "1:01:01".
QString duration(double seconds) {
    const auto whole = static_cast<long long>(std::ceil(seconds));
    if (whole >= 3600) {
        return QStringLiteral("%1:%2:%3")
            .arg(whole / 3600)
            .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(whole % 60, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

void RunPace::add(const carrytune::RunProgress& progress, Clock::time_point now) {
    if (m_samples.empty() || progress.bytesCopied < m_samples.back().second) {
        m_samples.clear(); // a new run, or the next playlist's
        m_started = now;
    }
    m_last = progress;
    m_samples.emplace_back(now, progress.bytesCopied);
    // The front goes only when the sample after it is already 5 s old, so the remaining span
    // doesn't shrink below the window. Two samples stay even after a long gap, enough for a rate.
    while (m_samples.size() > 2 && now - m_samples[1].first >= window) {
        m_samples.pop_front();
    }
}

double RunPace::bytesPerSecond() const {
    // Measured from m_started, because the front sample moves on as the window slides.
    if (m_samples.size() < 2 || m_samples.back().first - m_started < firstShown) {
        return 0;
    }
    const auto& [from, fromBytes] = m_samples.front();
    const auto& [to, toBytes] = m_samples.back();
    const double seconds = std::chrono::duration<double>(to - from).count();
    return seconds > 0 ? double(toBytes - fromBytes) / seconds : 0;
}

QString RunPace::text(int playlist, int playlists) const {
    QString line;
    if (playlists > 1) {
        line = QStringLiteral("playlist %1 of %2, ").arg(playlist).arg(playlists);
    }
    const std::size_t file = std::min(m_last.entriesDone + 1, std::max<std::size_t>(m_last.entries, 1));
    line += QStringLiteral("file %1 of %2").arg(file).arg(m_last.entries);
    const double rate = bytesPerSecond();
    if (rate <= 0) {
        return line;
    }
    const QLocale locale;
    QString pace =
        locale.formattedDataSize(qint64(rate), 1, QLocale::DataSizeSIFormat) + QStringLiteral("/s");
    // Skipped entries count as done but not as copied, so the rest is scaled by the share copied
    // so far. With 4 of 10 entries done, 2 copied averaging 4 MB, and 2 MB left of the current
    // file: 2 + 5 * 0.5 * 4 = 12 MB.
    if (m_last.entriesDone > 0 && m_last.filesCopied > 0) {
        const double averageFile = double(m_last.bytesCopied - m_last.fileDone) / double(m_last.filesCopied);
        const double copiedShare = double(m_last.filesCopied) / double(m_last.entriesDone);
        const double entriesLeft =
            double(m_last.entries - m_last.entriesDone) - (m_last.fileSize > 0 ? 1 : 0);
        const double bytesLeft = double(m_last.fileSize - m_last.fileDone) +
                                 std::max(0.0, entriesLeft) * copiedShare * averageFile;
        pace += QStringLiteral(", about %1 left").arg(duration(bytesLeft / rate));
    }
    return line + QLatin1Char('\n') + pace;
}
