/*
 * Shows a directory as an indented list: its ancestors from "/" down, itself, then its subfolders.
 * Each row carries its level, which the delegate turns into an indent, and its full path as raw
 * bytes, which navigation uses instead of the displayed text. Opening a row, making a folder and
 * refreshing all end in showDirectory(), which rebuilds the whole list from m_directory. That
 * member must therefore be set first. The highlighted row may differ from m_directory, and it is
 * the highlighted folder that receives a new folder.
 */
#include "tdirectorylistbox.h"

#include "timelimit.h"

#include <QCollator>
#include <QContextMenuEvent>
#include <QFile>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Draws each item shifted right by its level, every item ItemHeight high.
class LevelDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem shifted(option);
        shifted.rect.setLeft(option.rect.left() + indent(index));
        QStyledItemDelegate::paint(painter, shifted, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QSize natural = QStyledItemDelegate::sizeHint(option, index);
        // The indent is added to the width so that deep rows aren't measured too narrow for their
        // shifted text.
        return {natural.width() + indent(index), TDirectoryListBox::ItemHeight};
    }

private:
    static int indent(const QModelIndex& index) {
        return index.data(TDirectoryListBox::LevelRole).toInt() * TDirectoryListBox::IndentStep;
    }
};

// ERANGE means only that the buffer is too small, so it is doubled and tried again. Other errors,
// such as a working directory that has been deleted, fall back to "/".
QByteArray workingDirectory() {
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            return "/";
        }
        buffer.resize(buffer.size() * 2);
    }
    return QByteArray(buffer.data());
}

// "//a///b/" -> "/a/b"; "/" and "" -> "/".
QByteArray normalised(const QByteArray& path) {
    QByteArray out("/");
    for (const QByteArray& part : path.split('/')) {
        if (part.isEmpty()) {
            continue;
        }
        if (out.size() > 1) {
            out += '/';
        }
        out += part;
    }
    return out;
}

QByteArray joined(const QByteArray& folder, const QByteArray& name) {
    // The root already ends in a slash; without this case "/" and "a" would give "//a".
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Names as a file manager sorts them: case ignored, digits by their value ("disc2" before "disc10"). Under
// the C locale Qt compares plain code points, numbers and all, so that locale sorts as English does.
QCollator fileManagerOrder() {
    QLocale locale;
    if (locale.language() == QLocale::C) {
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    }
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// The names of the folders directly below folder, links to folders included, hidden ones left out. A folder
// that can't be read has none.
std::vector<QByteArray> subfolderNames(const QByteArray& folder) {
    std::vector<QByteArray> names;
    DIR* dir = ::opendir(folder.constData());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith('.')) {
            continue;
        }
        bool isFolder = entry->d_type == DT_DIR;
        // A link's own type says nothing about its target, and some file systems report no type,
        // so both cases need stat(), which follows links. A broken link fails there and is left
        // out.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat status {};
            isFolder = ::stat(joined(folder, name).constData(), &status) == 0 && S_ISDIR(status.st_mode);
        }
        if (isFolder) {
            names.push_back(name);
        }
    }
    ::closedir(dir);
    return names;
}

} // namespace

// The base class is built before m_directory, and the signals are connected before the first
// showDirectory() call sets a current row.
TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QListWidget(parent), m_directory(workingDirectory()) {
    setItemDelegate(new LevelDelegate(this));
    setStyleSheet(QStringLiteral("TDirectoryListBox:focus { border: 2px solid palette(highlight); }"));
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemDoubleClicked, this, &TDirectoryListBox::openItem);
    connect(this, &QListWidget::currentItemChanged, this, [this] { emit highlightedChanged(highlighted()); });
    showDirectory();
}

// With no current row the shown directory itself answers, so callers get a usable path either way.
QByteArray TDirectoryListBox::highlighted() const {
    const QListWidgetItem* item = currentItem();
    return item != nullptr ? item->data(PathRole).toByteArray() : m_directory;
}

void TDirectoryListBox::setDirectory(const QByteArray& path) {
    const QByteArray directory = normalised(path);
    const bool changed = directory != m_directory;
    m_directory = directory;
    // The list is rebuilt even for an unchanged path, which picks up new subfolders; only
    // directoryChanged depends on a real change. The rebuild comes first, so highlightedChanged
    // goes out before directoryChanged.
    showDirectory();
    if (changed) {
        emit directoryChanged(m_directory);
    }
}

void TDirectoryListBox::refresh() {
    // highlighted() returns a copy, which outlives the clearing of the rows. A highlighted
    // subfolder that still exists keeps the highlight; otherwise it falls on the shown directory.
    showDirectory(highlighted());
}

bool TDirectoryListBox::makeFolder(const QString& name, QString* why) {
    const auto refuse = [why](const QString& reason) {
        if (why != nullptr) {
            *why = reason;
        }
        return false;
    };
    // Checked as the bytes the file system will get. A slash would reach into another folder, and
    // "." and ".." already exist everywhere.
    const QByteArray bytes = QFile::encodeName(name);
    if (bytes.isEmpty() || bytes == "." || bytes == ".." || bytes.contains('/')) {
        return refuse(QStringLiteral("a folder's name can't be empty, \".\", \"..\" or hold \"/\""));
    }
    const QByteArray folder = joined(highlighted(), bytes);
    // The process's umask narrows mode 0777. An existing name fails here too, and its errno text
    // becomes the reason.
    if (::mkdir(folder.constData(), 0777) != 0) {
        return refuse(QString::fromLocal8Bit(std::strerror(errno)));
    }
    // Read before the list is rebuilt, while the highlight is still on the parent. The parent then
    // becomes the shown directory so that the new folder appears among its subfolders: with "/m/a"
    // highlighted, "b" makes "/m/a/b" and the list moves to "/m/a".
    const QByteArray parent = highlighted();
    m_directory = normalised(parent);
    showDirectory(folder);
    emit directoryChanged(m_directory);
    return true;
}

void TDirectoryListBox::askNewFolder() {
    bool accepted = false;
    const QString name = QInputDialog::getText(
        this, QStringLiteral("New Folder"),
        QStringLiteral("Name of the new folder in %1:").arg(QFile::decodeName(highlighted())),
        QLineEdit::Normal, QStringLiteral("New Folder"), &accepted);
    QString why;
    // Cancelling stops at the first test, so nothing is made and no warning appears.
    if (accepted && !makeFolder(name, &why)) {
        QMessageBox::warning(this, QStringLiteral("New Folder"),
                             QStringLiteral("The folder %1 could not be made: %2").arg(name, why));
    }
}

void TDirectoryListBox::mousePressEvent(QMouseEvent* event) {
    // A click on empty space would take the highlight off the folder that stays the destination.
    if (!indexAt(event->position().toPoint()).isValid()) {
        event->accept();
        return;
    }
    QListWidget::mousePressEvent(event);
}

void TDirectoryListBox::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("New Folder…"), QKeySequence(QStringLiteral("Ctrl+Shift+N")), this,
                   &TDirectoryListBox::askNewFolder);
    menu.addAction(QStringLiteral("Refresh"), QKeySequence(Qt::Key_F5), this, &TDirectoryListBox::refresh);
    menu.exec(event->globalPos());
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        event->accept();
        refresh();
        return;
    }
    if (event->key() == Qt::Key_N && event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier)) {
        event->accept();
        askNewFolder();
        return;
    }
    // Without a current row the key goes on to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem() != nullptr) {
        event->accept();
        openItem(currentItem());
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TDirectoryListBox::openItem(QListWidgetItem* item) {
    if (item != nullptr) {
        // The path is copied out of the item first, because setDirectory() clears the list and
        // deletes the item; it must not be used afterwards.
        setDirectory(item->data(PathRole).toByteArray());
    }
}

void TDirectoryListBox::showDirectory(const QByteArray& highlight) {
    clear();
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon, nullptr, this);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon, nullptr, this);
    const auto add = [this](const QIcon& icon, const QString& text, int level, const QByteArray& path) {
        auto* item = new QListWidgetItem(icon, text, this);
        item->setData(LevelRole, level);
        item->setData(PathRole, path);
        return item;
    };

    // For "/a/b" the rows are "/" at level 0, "/a" at 1 and "/a/b" at 2, with the subfolders at 3.
    // current ends on the directory itself, the highlight unless a subfolder matches below.
    QListWidgetItem* current = add(openIcon, QStringLiteral("/"), 0, "/");
    QByteArray path;
    int level = 0;
    for (const QByteArray& part : m_directory.split('/')) {
        if (part.isEmpty()) {
            continue;
        }
        path += '/' + part;
        current = add(openIcon, QFile::decodeName(part), ++level, path);
    }

    const QCollator collator = fileManagerOrder();
    std::vector<std::pair<QString, QByteArray>> subfolders;
    // The lambda captures its own copy of the path and touches no member, so the folder reading
    // doesn't depend on this widget.
    const QByteArray directory = m_directory;
    auto names = withinTimeLimit<std::vector<QByteArray>>([directory] { return subfolderNames(directory); });
    // No answer in time counts as no subfolders, leaving the ancestors usable. value_or() copies
    // here, so names can still be tested after the loop.
    for (QByteArray& name : names.value_or(std::vector<QByteArray>{})) {
        // The move is safe beside decodeName(name): std::move is only a cast, and the pair takes
        // the bytes after both arguments are evaluated.
        subfolders.emplace_back(QFile::decodeName(name), std::move(name));
    }
    std::sort(subfolders.begin(), subfolders.end(), [&](const auto& a, const auto& b) {
        const int order = collator.compare(a.first, b.first);
        // Names that differ only in case, such as "Music" and "music", compare equal; their bytes
        // then settle the order, so it is the same on each rebuild.
        return order != 0 ? order < 0 : a.second < b.second;
    });
    for (const auto& [text, name] : subfolders) {
        QListWidgetItem* item = add(closedIcon, text, level + 1, joined(m_directory, name));
        if (!highlight.isEmpty() && item->data(PathRole).toByteArray() == highlight) {
            current = item;
        }
    }
    // An empty result is an ordinary folder without subfolders; only a missing one gets the
    // tooltip, on the shown directory's row.
    if (!names) {
        current->setToolTip(QStringLiteral("This folder's file system does not answer"));
    }

    // Changing the current row also emits highlightedChanged, through the connection made in the
    // constructor.
    setCurrentItem(current);
    scrollToItem(current);
}
