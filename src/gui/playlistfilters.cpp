/*
 * Turns the table of playlist kinds into the file dialog's filter strings, building one glob for
 * each extension with a letter pair for either case.
 */
#include "playlistfilters.h"

#include "playlist/playlistkind.h"

namespace {

QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

QStringList playlistNameFilters() {
    QStringList names;
    QStringList globs;
    for (const carrytune::PlaylistKind& kind : carrytune::playlistKinds()) {
        names << fromView(kind.name);
        for (const std::string_view extension : kind.extensions) {
            globs << anyCaseGlob(extension);
        }
    }
    // The two-argument arg() fills both places in one pass, so a percent sign in a name is not
    // taken for a place.
    return {QStringLiteral("%1 (%2)").arg(names.join(QLatin1Char(',')), globs.join(QLatin1Char(' '))),
            QStringLiteral("All files (*)")};
}

QString anyCaseGlob(std::string_view extension) {
    QString glob = QStringLiteral("*");
    for (const QChar c : fromView(extension)) {
        // isLetter() alone would also accept letters beyond ASCII.
        const bool asciiLetter = c.unicode() < 128 && c.isLetter();
        glob += asciiLetter ? QStringLiteral("[%1%2]").arg(c.toLower(), c.toUpper()) : QString(c);
    }
    return glob;
}
