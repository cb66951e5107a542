#pragma once
// The "Select Playlist" dialog: Qt's own (non-native) open dialog for one or more existing files, the
// playlists the program reads shown first. It opens in the folder of the path it is given when that folder
// exists, else in the working directory. choose() shows it and answers the chosen files' full paths, or
// none when the user cancels. Make one for each use and destroy it after: while it lives it watches the
// folder it showed last, and each file a run then writes there would cost the GUI thread.

#include <QFileDialog>
#include <QString>
#include <QStringList>

class QShowEvent;

class PlaylistDialog : public QFileDialog {
    Q_OBJECT

public:
    // current: the path the user has now (the main window's Edit1), possibly empty or gone.
    PlaylistDialog(QWidget* parent, const QString& current);

    // Shows the dialog until the user chooses or cancels; the chosen files' full paths, none on cancel.
    QStringList choose();

protected:
    void showEvent(QShowEvent* event) override;
};
