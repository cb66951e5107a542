#pragma once
// The directory list: its highlighted folder is the destination.
//
// Shows the path of its current directory one level per item, from "/" down, each level indented one step
// further with an open-folder icon, followed by the folders directly below it (closed-folder icon, sorted as
// a file manager sorts them, hidden folders left out; links to folders count as folders). A double click or
// Enter on an item makes that folder current (opens it); a single click or the arrow keys only highlight an
// item, and the highlighted folder is the one a copy goes to. Opening a folder highlights it. It starts at
// the process's working directory and never changes it. A folder that can't be read, or no longer exists,
// still opens, showing no subfolders, and so does one whose file system does not answer within
// fileSystemTimeLimit (listed on a thread of its own, see timelimit.h). Paths are byte strings, as the file
// system holds them; names are decoded only for display.
//
// The highlight is never lost: a click on empty space keeps it. refresh() (F5) lists the directory afresh,
// the highlight kept on the same folder while it is there. "New Folder…" (the context menu, Ctrl+Shift+N)
// makes a folder in the highlighted one, opens that and highlights the new folder. Keyboard focus shows as a
// frame in the highlight colour.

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
    // Lists the current directory afresh; the highlight stays on its folder where that is still listed.
    void refresh();
    // Makes the folder name in the highlighted folder, opens that folder and highlights the new one. On
    // failure nothing changes and why says what went wrong ("File exists").
    bool makeFolder(const QString& name, QString* why = nullptr);
    // Asks for a name, then makes the folder, saying why in a message box when that fails.
    void askNewFolder();

signals:
    // After the current directory changed and is shown.
    void directoryChanged(const QByteArray& path);
    // After another item became current (highlighted).
    void highlightedChanged(const QByteArray& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void openItem(QListWidgetItem* item);
    // Shows the directory, highlighting the item of path, else the directory itself.
    void showDirectory(const QByteArray& highlight = {});

    QByteArray m_directory;
};
