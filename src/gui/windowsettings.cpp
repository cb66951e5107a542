/*
 * Moves the settings between QSettings and the struct, and turns them into a run's options. The
 * check box settings go through the table in options(), which load() and save() both walk, so each
 * has one key for reading and writing. Text settings and the last places are handled by name in
 * both, and must be kept in step by hand. runOptions() works from the fields alone and doesn't
 * touch the store.
 */
#include "windowsettings.h"

#include <QFile>
#include <QSettings>

namespace {

QSettings store() {
    return QSettings(QStringLiteral("Carrytune"), QStringLiteral("Carrytune"));
}

} // namespace

// Each row ties a key to a pointer to member. Changing a key makes the value stored under the old
// one go unread, and the default comes back.
const std::vector<WindowSettings::Option>& WindowSettings::options() {
    static const std::vector<Option> table{
        {"RememberPlaces", "window/rememberPlaces", &WindowSettings::rememberPlaces},
        {"NotifyWhenDone", "window/notifyWhenDone", &WindowSettings::notifyWhenDone},
        {"VerifyCopies", "run/verifyCopies", &WindowSettings::verifyCopies},
        {"WritePlaylist", "run/writePlaylist", &WindowSettings::writePlaylist},
        {"PlaylistSameKind", "run/playlistSameKind", &WindowSettings::playlistSameKind},
        {"NumberFiles", "run/number", &WindowSettings::numberFiles},
        {"SafeNames", "run/safeNames", &WindowSettings::safeNames},
        {"FolderPerPlaylist", "run/folderPerPlaylist", &WindowSettings::folderPerPlaylist},
    };
    return table;
}

WindowSettings WindowSettings::load() {
    const QSettings settings = store();
    WindowSettings loaded;
    for (const Option& option : options()) {
        // The fallback is the field's own initial value, so the defaults live only in the struct:
        // with nothing stored, rememberPlaces stays true and safeNames false.
        loaded.*option.field = settings.value(QLatin1String(option.key), loaded.*option.field).toBool();
    }
    loaded.musicFolder = settings.value(QStringLiteral("run/musicFolder")).toString();
    loaded.codePage = settings.value(QStringLiteral("run/codePage")).toString();
    // Has to follow the loop, which reads rememberPlaces itself. When it is off the three places
    // stay empty.
    if (loaded.rememberPlaces) {
        loaded.lastPlaylist = settings.value(QStringLiteral("last/playlist")).toString();
        loaded.lastDestination = settings.value(QStringLiteral("last/destination")).toByteArray();
        loaded.lastDestinationVolume = settings.value(QStringLiteral("last/destinationVolume")).toByteArray();
    }
    return loaded;
}

void WindowSettings::save() const {
    QSettings settings = store();
    for (const Option& option : options()) {
        settings.setValue(QLatin1String(option.key), this->*option.field);
    }
    settings.setValue(QStringLiteral("run/musicFolder"), musicFolder);
    settings.setValue(QStringLiteral("run/codePage"), codePage);
    if (rememberPlaces) {
        settings.setValue(QStringLiteral("last/playlist"), lastPlaylist);
        settings.setValue(QStringLiteral("last/destination"), lastDestination);
        settings.setValue(QStringLiteral("last/destinationVolume"), lastDestinationVolume);
    } else {
        // Removes every key under "last/", so places stored earlier are forgotten at the first
        // save with the option off, even if the fields still hold some.
        settings.remove(QStringLiteral("last"));
    }
}

carrytune::RunOptions WindowSettings::runOptions() const {
    carrytune::RunOptions run;
    // A run option's line goes here: run.someOption = someOption;
    run.musicFolder = QFile::encodeName(musicFolder).toStdString();
    // This gives UTF-8, while the folder above goes through encodeName() to get the bytes that
    // file system calls take.
    run.codePage = codePage.toStdString();
    run.verify = verifyCopies;
    // With writePlaylist off, playlistSameKind has no effect and the run keeps the default of
    // RunOptions.
    if (writePlaylist) {
        run.writePlaylist =
            playlistSameKind ? carrytune::PlaylistWriting::Same : carrytune::PlaylistWriting::M3u8;
    }
    run.number = numberFiles;
    run.safeNames = safeNames;
    run.folderPerPlaylist = folderPerPlaylist;
    return run;
}
