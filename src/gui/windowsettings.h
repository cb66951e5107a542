#pragma once
// What the window remembers between sessions and what its "Settings…" dialog sets, kept with QSettings
// (organisation "Carrytune", application "Carrytune"). load() gives the defaults for whatever is not stored;
// save() writes everything. Nothing here fails: a settings file that can't be written only forgets.
//
// A new setting that a run takes: a bool here with its default, its row in the table in windowsettings.cpp
// (key and check box), the check box in settingsdialog.ui, and a line in runOptions(). See README's "Where to
// change what". The two settings for playlists made on Windows are text, not check boxes: they are loaded,
// saved and shown by name.

#include "run/runoptions.h"

#include <QByteArray>
#include <QString>
#include <vector>

struct WindowSettings {
    // Options, each a check box in the dialog.
    bool rememberPlaces = true; // the last playlist and destination are shown again at the next start
    bool notifyWhenDone = true; // a desktop notification when a run ends while the window is not active
    // Run options (see runoptions.h), all off by default.
    bool writePlaylist = false;     // the playlist written onto the destination after the copies
    bool playlistSameKind = false;  // ... in the source's own kind, not M3U8
    bool numberFiles = false;       // "01 - a.mp3"
    bool safeNames = false;         // names every stick takes
    bool folderPerPlaylist = false; // each playlist's files in a folder named after it
    bool verifyCopies = false;      // each copy read back from the device and compared (RunOptions::verify)

    // Playlists made on Windows (RunOptions::musicFolder and codePage): the folder holding a Windows drive's
    // content, empty for none; the code page playlists are read in, empty to find it from their text.
    QString musicFolder;
    QString codePage;

    // What was used last; empty when none (or rememberPlaces is off).
    QString lastPlaylist;
    QByteArray lastDestination;
    QByteArray lastDestinationVolume; // the mount point of the volume that held it, "/" for the root's

    static WindowSettings load();
    void save() const;

    // The options a run takes from these settings.
    carrytune::RunOptions runOptions() const;

    // One check box: its object name in settingsdialog.ui, its key, its field.
    struct Option {
        const char* checkBox;
        const char* key;
        bool WindowSettings::*field;
    };
    static const std::vector<Option>& options();
};
