// The directory list: what it shows for a folder, opening items by mouse and keyboard, folders that can't be
// read, and the working directory it leaves alone.

#include "tdirectorylistbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Paths are compared as bytes, the form in which the list gives them out.
QByteArray bytes(const QString& path) {
    return QFile::encodeName(path);
}

// Calls mkdir() itself because a QString can't carry each possible file name, as
// keepsTheBytesOfNames() needs. It makes one level only, so the parent must exist. A failed check
// marks the test as failed but returns only from this helper.
void makeFolder(const QByteArray& path) {
    QVERIFY2(::mkdir(path.constData(), 0755) == 0, path.constData());
}

// The items as the list shows them: each text behind two spaces per level.
QStringList shown(const TDirectoryListBox& list) {
    QStringList lines;
    for (int row = 0; row < list.count(); ++row) {
        const QListWidgetItem* item = list.item(row);
        // A level 2 item named music becomes four spaces and "music".
        lines << QString(item->data(TDirectoryListBox::LevelRole).toInt() * 2, QLatin1Char(' ')) +
                     item->text();
    }
    return lines;
}

// The level items of an absolute path, as shown() writes them.
QStringList levels(const QByteArray& path) {
    QStringList lines{QStringLiteral("/")};
    int level = 0;
    for (const QByteArray& part : path.split('/')) {
        // Splitting at slashes gives empty parts, one before the leading slash and two for "/"
        // alone; skipping them leaves just the first line for the root. "/tmp/x" gives "/", "
        // tmp" and "    x".
        if (!part.isEmpty()) {
            lines << QString(++level * 2, QLatin1Char(' ')) + QFile::decodeName(part);
        }
    }
    return lines;
}

// Looks an item up by its stored path, since texts can repeat between levels and subfolders.
// Returns null when the list doesn't show the path.
QListWidgetItem* itemByPath(const TDirectoryListBox& list, const QByteArray& path) {
    for (int row = 0; row < list.count(); ++row) {
        if (list.item(row)->data(TDirectoryListBox::PathRole).toByteArray() == path) {
            return list.item(row);
        }
    }
    return nullptr;
}

// QIcon has no comparison, so icons are drawn at one size and their pixels compared.
QImage iconImage(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage();
}

// Opens an item as a user does: "double click", "Enter" (keypad) or "Return".
void openAsUser(TDirectoryListBox& list, QListWidgetItem* item, const QString& how) {
    // The mouse events go to a point in the viewport, so the item has to be scrolled into view
    // before its rectangle is taken.
    list.scrollToItem(item);
    if (how == QLatin1String("double click")) {
        // The first click of a double click arrives as a press of its own.
        const QPoint centre = list.visualItemRect(item).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centre);
        return;
    }
    list.setCurrentItem(item);
    QTest::keyClick(&list, how == QLatin1String("Enter") ? Qt::Key_Enter : Qt::Key_Return);
}

} // namespace

class TDirectoryListBoxTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test, so every test and every table row gets a fresh tree and may damage
    // it.
    void init();
    void startsAtTheWorkingDirectory();
    void showsLevelsThenSortedSubfolders();
    void opensTheItemTheUserPicks_data();
    void opensTheItemTheUserPicks();
    void singleClickOnlySelects();
    void directoryHasNoTrailingSlash_data();
    void directoryHasNoTrailingSlash();
    void folderThatCantBeReadOpensEmpty_data();
    void folderThatCantBeReadOpensEmpty();
    void keepsTheBytesOfNames();
    void screenshot();

private:
    // Owns the tree on disk: assigning a new folder in init() removes the one before it.
    std::unique_ptr<QTemporaryDir> m_temp;
    QByteArray
        m_music; // holds Alpha, disc2 (with inner), Disc10, Zeta, a link to Alpha, and what is no folder
};

void TDirectoryListBoxTest::init() {
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid());
    m_music = bytes(m_temp->path()) + "/music";
    makeFolder(m_music);
    // disc2 comes before disc2/inner because makeFolder() makes one level at a time. The names
    // tell sort orders apart: by bytes they would run Alpha, Disc10, Zeta, disc2.
    for (const char* name : {"/Zeta", "/Disc10", "/disc2", "/Alpha", "/.hidden", "/disc2/inner"}) {
        makeFolder(m_music + name);
    }
    QFile file(QFile::decodeName(m_music + "/notes.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A relative target is resolved from the folder holding the link, so this one leads to
    // music/Alpha.
    QVERIFY(::symlink("Alpha", (m_music + "/linked").constData()) == 0);
    QVERIFY(::symlink("nowhere", (m_music + "/dangling").constData()) == 0);
    QVERIFY(::symlink("notes.txt", (m_music + "/notes-link").constData()) == 0);
}

void TDirectoryListBoxTest::startsAtTheWorkingDirectory() {
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QFile::decodeName(m_music)));
    TDirectoryListBox list;
    const QByteArray start = list.directory();
    // Restored before the first comparison, because a failing QCOMPARE leaves the test at once and
    // the process would stay in the music folder.
    QVERIFY(QDir::setCurrent(before));
    // The system reports the working directory with links resolved, so the expected path is
    // resolved too, in case the temporary folder is reached through a link.
    QCOMPARE(start, bytes(QDir(QFile::decodeName(m_music)).canonicalPath()));

    // Opening folders leaves the process where it was.
    list.setDirectory(m_music + "/disc2");
    openAsUser(list, itemByPath(list, m_music + "/disc2/inner"), QStringLiteral("Return"));
    QCOMPARE(list.directory(), m_music + "/disc2/inner");
    QCOMPARE(QDir::currentPath(), before);
}

void TDirectoryListBoxTest::showsLevelsThenSortedSubfolders() {
    TDirectoryListBox list;
    list.setDirectory(m_music);

    // Folders in a file manager's order: case ignored, numbers by value; links to folders count, hidden
    // folders, files, links to files and dangling links do not.
    const int depth = int(levels(m_music).size()) - 1;
    QStringList expected = levels(m_music);
    for (const char* name : {"Alpha", "disc2", "Disc10", "linked", "Zeta"}) {
        expected << QString((depth + 1) * 2, QLatin1Char(' ')) + QLatin1String(name);
    }
    QCOMPARE(shown(list), expected);

    QCOMPARE(list.currentItem()->data(TDirectoryListBox::PathRole).toByteArray(), m_music);
    QCOMPARE(list.currentItem()->data(TDirectoryListBox::LevelRole).toInt(), depth);
    QCOMPARE(list.item(0)->data(TDirectoryListBox::PathRole).toByteArray(), QByteArray("/"));
    // A link is listed under its own path and name, not those of its target.
    QCOMPARE(itemByPath(list, m_music + "/linked")->text(), QStringLiteral("linked"));

    const QImage open = iconImage(list.style()->standardIcon(QStyle::SP_DirOpenIcon));
    const QImage closed = iconImage(list.style()->standardIcon(QStyle::SP_DirClosedIcon));
    for (int row = 0; row < list.count(); ++row) {
        // Rows 0 to depth are the levels of the path and look open; the subfolders below them look
        // closed.
        QCOMPARE(iconImage(list.item(row)->icon()), row <= depth ? open : closed);
    }
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // The first row is a level and the last a subfolder, so both kinds are held to the fixed
    // height.
    QCOMPARE(list.visualItemRect(list.item(0)).height(), TDirectoryListBox::ItemHeight);
    QCOMPARE(list.visualItemRect(list.item(list.count() - 1)).height(), TDirectoryListBox::ItemHeight);
}

// Each way of opening is tried on a folder below, the one above and the current one. Opening the
// current folder must emit no change, hence the 0.
void TDirectoryListBoxTest::opensTheItemTheUserPicks_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QByteArray>("target"); // relative to the music folder; "" for the music folder itself
    QTest::addColumn<QStringList>("subfolders");
    QTest::addColumn<int>("changes");
    for (const char* how : {"double click", "Enter", "Return"}) {
        QTest::addRow("%s on a subfolder", how) << how << QByteArray("/disc2") << QStringList{"inner"} << 1;
        QTest::addRow("%s on the level above", how) << how << QByteArray("/..") << QStringList{"music"} << 1;
        QTest::addRow("%s on the current level", how) << how << QByteArray() << QStringList() << 0;
    }
    // Alpha has no subfolders, so the link opens with none, and the directory stays the link's own
    // path.
    QTest::newRow("double click on a link to a folder")
        << "double click" << QByteArray("/linked") << QStringList() << 1;
    // The subfolders of the root depend on the machine, so the test doesn't compare them and the
    // list here stays empty.
    QTest::newRow("Enter on the root") << "Enter" << QByteArray("/") << QStringList() << 1;
}

void TDirectoryListBoxTest::opensTheItemTheUserPicks() {
    QFETCH(QString, how);
    QFETCH(QByteArray, target);
    QFETCH(QStringList, subfolders);
    QFETCH(int, changes);
    TDirectoryListBox list;
    list.resize(217, 161);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.setDirectory(m_music);
    // Created after setDirectory(), so that only the change made by the user's action is counted.
    QSignalSpy changed(&list, &TDirectoryListBox::directoryChanged);

    // Appending works for subfolders and for the empty target. "/.." and "/" are only markers and
    // are replaced by real paths, because the list is searched by exact path.
    QByteArray wanted = m_music + target;
    if (target == "/..") {
        wanted = bytes(m_temp->path());
    } else if (target == "/") {
        wanted = "/";
    }
    QListWidgetItem* item = itemByPath(list, wanted);
    QVERIFY(item != nullptr);
    openAsUser(list, item, how);

    QCOMPARE(list.directory(), wanted);
    QCOMPARE(changed.count(), changes);
    if (changes == 1) {
        QCOMPARE(changed.first().first().toByteArray(), wanted);
    }
    const QStringList items = shown(list);
    QCOMPARE(items.mid(0, levels(wanted).size()), levels(wanted));
    QCOMPARE(list.currentItem()->data(TDirectoryListBox::PathRole).toByteArray(), wanted);
    if (wanted != "/") {
        QStringList below;
        for (const QString& line : items.mid(levels(wanted).size())) {
            below << line.trimmed();
        }
        // The table can't hold this list for the current level, so it is filled in here: the music
        // folder must still show all its subfolders.
        if (target.isEmpty()) {
            subfolders = QStringList{"Alpha", "disc2", "Disc10", "linked", "Zeta"};
        }
        QCOMPARE(below, subfolders);
    }
}

void TDirectoryListBoxTest::singleClickOnlySelects() {
    TDirectoryListBox list;
    list.resize(217, 161);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.setDirectory(m_music);
    QSignalSpy changed(&list, &TDirectoryListBox::directoryChanged);
    QListWidgetItem* disc2 = itemByPath(list, m_music + "/disc2");
    // The spy starts after the folder was opened and highlighted, so the single signal expected
    // below comes from the click.
    QSignalSpy highlighted(&list, &TDirectoryListBox::highlightedChanged);
    QCOMPARE(list.highlighted(), m_music); // opening a folder highlights it
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(disc2).center());
    QCOMPARE(list.currentItem(), disc2);
    QCOMPARE(list.directory(), m_music);
    QCOMPARE(changed.count(), 0);
    // The highlighted folder is the destination.
    QCOMPARE(list.highlighted(), m_music + "/disc2");
    QCOMPARE(highlighted.count(), 1);
    QCOMPARE(highlighted.first().first().toByteArray(), m_music + "/disc2");
    // Alpha is the row above disc2, so the Up key must move the highlight there while the open
    // folder stays the same.
    QTest::keyClick(&list, Qt::Key_Up);
    QCOMPARE(list.highlighted(), m_music + "/Alpha");
    QCOMPARE(list.directory(), m_music);
}

void TDirectoryListBoxTest::directoryHasNoTrailingSlash_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("directory"); // "@" stands for the music folder
    QTest::newRow("trailing slash") << QByteArray("@/") << QByteArray("@");
    QTest::newRow("doubled slashes") << QByteArray("@//disc2//") << QByteArray("@/disc2");
    QTest::newRow("root") << QByteArray("/") << QByteArray("/");
    QTest::newRow("root twice") << QByteArray("//") << QByteArray("/");
}

void TDirectoryListBoxTest::directoryHasNoTrailingSlash() {
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, directory);
    TDirectoryListBox list;
    // replace() changes the fetched copy, so "@//disc2//" becomes the music folder's path followed
    // by "//disc2//".
    list.setDirectory(path.replace("@", m_music));
    QCOMPARE(list.directory(), directory.replace("@", m_music));
    // The item must hold the tidied path as well, or looking it up by directory() would find
    // nothing.
    QCOMPARE(list.currentItem()->data(TDirectoryListBox::PathRole).toByteArray(), list.directory());
}

void TDirectoryListBoxTest::folderThatCantBeReadOpensEmpty_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("removed after it was listed") << "removed";
    QTest::newRow("replaced by a file") << "file";
}

void TDirectoryListBoxTest::folderThatCantBeReadOpensEmpty() {
    QFETCH(QString, what);
    TDirectoryListBox list;
    list.resize(217, 161);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.setDirectory(m_music);
    QSignalSpy changed(&list, &TDirectoryListBox::directoryChanged);
    const QByteArray disc2 = m_music + "/disc2";
    // Removed behind the list's back: its item is still there to be opened, but the folder is
    // gone.
    QVERIFY(QDir(QFile::decodeName(disc2)).removeRecursively());
    if (what == QLatin1String("file")) {
        QFile file(QFile::decodeName(disc2));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    openAsUser(list, itemByPath(list, disc2), QStringLiteral("double click"));

    // The list moves to the folder and reports the change even though it can't be read; it then
    // shows the path's levels and nothing below them.
    QCOMPARE(list.directory(), disc2);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(shown(list), levels(disc2));
    QCOMPARE(list.currentItem()->data(TDirectoryListBox::PathRole).toByteArray(), disc2);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // The list is the only window, so no message was put up, modal or not.
    QCOMPARE(QApplication::topLevelWidgets().size(), 1);
}

void TDirectoryListBoxTest::keepsTheBytesOfNames() {
    // Not UTF-8: shown as best it can be, opened by its own bytes.
    const QByteArray latin1 = m_music + "/\xE9t\xE9";
    makeFolder(latin1);
    makeFolder(latin1 + "/inside");
    TDirectoryListBox list;
    list.setDirectory(m_music);
    // Found by the stored bytes, since the shown text can't be turned back into this name.
    QListWidgetItem* item = itemByPath(list, latin1);
    QVERIFY(item != nullptr);
    openAsUser(list, item, QStringLiteral("Return"));
    QCOMPARE(list.directory(), latin1);
    // The last row is the only subfolder, and its path must be built on the parent's raw bytes.
    QCOMPARE(list.item(list.count() - 1)->data(TDirectoryListBox::PathRole).toByteArray(),
             latin1 + "/inside");
    // QDir can't remove what it can't name.
    QCOMPARE(::rmdir((latin1 + "/inside").constData()), 0);
    // The inner folder had to go first, since rmdir() takes only empty folders.
    QCOMPARE(::rmdir(latin1.constData()), 0);
}

void TDirectoryListBoxTest::screenshot() {
    TDirectoryListBox list;
    list.resize(217, 161);
    list.setDirectory(m_music + "/disc2/inner");
    list.setDirectory(m_music);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // mkpath() also succeeds when the folder is already there, so repeated runs pass.
    QVERIFY(QDir().mkpath(QStringLiteral(CARRYTUNE_SCREENSHOTS)));
    QVERIFY(list.grab().save(QStringLiteral(CARRYTUNE_SCREENSHOTS "/tdirectorylistbox.png")));
}

// Creates the QApplication that widgets need before any test runs. The .moc file is included
// because the class with Q_OBJECT is defined in a source file, not a header.
QTEST_MAIN(TDirectoryListBoxTest)
#include "tdirectorylistbox_test.moc"
