#pragma once
// The directory list: its current directory is the destination.
//
// Shows the path of its current directory one level per item, from "/" down, each level indented one step
// further with an open-folder icon, followed by the folders directly below it (closed-folder icon, sorted as a
// file manager sorts them, hidden folders left out). A double click or Enter on an item makes that folder
// current. It starts at the process's working directory and never changes it. A folder that can't be read
// still opens, showing no subfolders. Paths are byte strings, as the file system holds them.

#include <QByteArray>
#include <QListWidget>

class TDirectoryListBox : public QListWidget {
    Q_OBJECT

public:
    explicit TDirectoryListBox(QWidget* parent = nullptr);

    // The current directory: no trailing "/", except "/" itself.
    QByteArray directory() const;
    // Makes path (absolute; a trailing "/" is dropped) the current directory and shows it.
    void setDirectory(const QByteArray& path);

signals:
    // After the current directory changed.
    void directoryChanged(const QByteArray& path);
};
