/*
 * Converts between the text of the playlist field and a list of paths, a leading double quote
 * deciding whether the text is read as one path or several.
 */
#include "playlistfield.h"

#include <QDir>
#include <QRegularExpression>

QString homeExpanded(const QString& path) {
    if (path == QLatin1String("~")) {
        return QDir::homePath();
    }
    if (path.startsWith(QLatin1String("~/"))) {
        // mid(1) drops only the tilde and keeps the slash: "~/m/a.pls" becomes the home path plus
        // "/m/a.pls".
        return QDir::homePath() + path.mid(1);
    }
    return path;
}

QStringList playlistsInField(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return {};
    }
    if (!trimmed.startsWith(QLatin1Char('"'))) {
        return {homeExpanded(trimmed)};
    }
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
    QStringList playlists;
    for (const QRegularExpressionMatch& match : quoted.globalMatch(trimmed)) {
        // An empty pair of quotes adds nothing, and a quote left unclosed matches nothing.
        if (!match.captured(1).isEmpty()) {
            playlists << homeExpanded(match.captured(1));
        }
    }
    return playlists;
}

QString fieldForPlaylists(const QStringList& playlists) {
    if (playlists.size() == 1) {
        return playlists.front();
    }
    QStringList quoted;
    for (const QString& playlist : playlists) {
        quoted << QLatin1Char('"') + playlist + QLatin1Char('"');
    }
    return quoted.join(QLatin1Char(' '));
}
