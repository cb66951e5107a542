#pragma once
// The directory list: its highlighted folder is the destination.
//
// Shows the path of its current directory one level per item, from "/" down, each level indented one step
// further with an open-folder icon, followed by the folders directly below it (closed-folder icon, sorted as
// a file manager sorts them, hidden folders left out; links to folders count as folders). A double click or
// Enter on an item makes that folder current (opens it); a single click or the arrow keys only highlight an
// item, and the highlighted folder is the one a copy goes to. Opening a folder highlights it. It starts at
// the process's working directory and never changes it. A folder that can't be read, or no longer exists,
// still opens, showing no subfolders. Paths are byte strings, as the file system holds them; names are
// decoded only for display.

#include <QByteArray>
#include <QListWidget>

class TDirectoryListBox : public QListWidget {
    Q_OBJECT

public:
    // Item data: the item's depth below "/" (int, "/" is 0) and its folder's full path (QByteArray).
    static constexpr int LevelRole = Qt::UserRole;
    static constexpr int PathRole = Qt::UserRole + 1;
    // The height of every item and the step by which each level is indented, in pixels.
    static constexpr int ItemHeight = 16;
    static constexpr int IndentStep = 8;

    explicit TDirectoryListBox(QWidget* parent = nullptr);

    // The current directory: no trailing "/", except "/" itself.
    QByteArray directory() const { return m_directory; }
    // The highlighted folder, the destination: the current item's, or the current directory when no item
    // is current.
    QByteArray highlighted() const;
    // Makes path (absolute; a trailing "/" is dropped) the current directory and shows it afresh. Emits
    // directoryChanged when the directory is another than before.
    void setDirectory(const QByteArray& path);

signals:
    // After the current directory changed and is shown.
    void directoryChanged(const QByteArray& path);
    // After another item became current (highlighted).
    void highlightedChanged(const QByteArray& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void openItem(QListWidgetItem* item);
    void showDirectory();

    QByteArray m_directory;
};
