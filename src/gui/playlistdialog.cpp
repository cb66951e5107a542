#include "playlistdialog.h"

#include "dialogcolumns.h"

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

} // namespace

PlaylistDialog::PlaylistDialog(QWidget* parent, const QString& current) : QFileDialog(parent) {
    setWindowTitle(QStringLiteral("Select Playlist"));
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    setNameFilters({QStringLiteral("PLS,WPL,M3U,XSPF (*.[pP][lL][sS] *.[wW][pP][lL] *.[mM]3[uU] *.[mM]3[uU]8 "
                                   "*.[xX][sS][pP][fF])"),
                    QStringLiteral("All files (*)")});
    setDirectory(dialogFolder(current));
}

QString PlaylistDialog::choose() {
    if (exec() != QDialog::Accepted) {
        return {};
    }
    const QStringList chosen = selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.front();
}

// The columns are fitted once the dialog's own layout is done, before it reaches the screen.
void PlaylistDialog::showEvent(QShowEvent* event) {
    fitColumns(*this);
    QFileDialog::showEvent(event);
}
