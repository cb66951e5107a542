#include "tdirectorylistbox.h"

#include <QDir>

// First cut: enough for the window to build; replaced by the full list.
TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QListWidget(parent) {}

QByteArray TDirectoryListBox::directory() const { return QFile::encodeName(QDir::currentPath()); }

void TDirectoryListBox::setDirectory(const QByteArray& path) { emit directoryChanged(path); }
