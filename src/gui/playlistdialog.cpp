#include "playlistdialog.h"

#include "dialogcolumns.h"
#include "playlist/playlistkind.h"
#include "playlistfilters.h"

#include <QDir>
#include <QFileInfo>
#include <QShowEvent>

namespace {

// Where the dialog opens: the folder of the path when that folder exists, else the working directory.
QString dialogFolder(const QString& path) {
    if (!path.isEmpty()) {
        const QString folder = QFileInfo(path).absolutePath();
        if (QFileInfo(folder).isDir()) {
            return folder;
        }
    }
    return QDir::currentPath();
}

// A file name of each extension the program reads: "a.pls", "a.m3u", "a.m3u8", ...
QStringList playlistSamples() {
    QStringList names;
    for (const carrytune::PlaylistKind& kind : carrytune::playlistKinds()) {
        for (const std::string_view extension : kind.extensions) {
            names << QLatin1Char('a') +
                         QString::fromUtf8(extension.data(), static_cast<qsizetype>(extension.size()));
        }
    }
    return names;
}

} // namespace

PlaylistDialog::PlaylistDialog(QWidget* parent, const QString& current) : QFileDialog(parent) {
    setWindowTitle(QStringLiteral("Select Playlist"));
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFiles);
    setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    setNameFilters(playlistNameFilters());
    setDirectory(dialogFolder(current));
}

QStringList PlaylistDialog::choose() {
    if (exec() != QDialog::Accepted) {
        return {};
    }
    return selectedFiles();
}

// The columns are fitted once the dialog's own layout is done, before it reaches the screen.
void PlaylistDialog::showEvent(QShowEvent* event) {
    fitColumns(*this, playlistSamples());
    QFileDialog::showEvent(event);
}
