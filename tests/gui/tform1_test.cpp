// The main window: its definition, the playlist dialog, drops, and "Start!" driving real copies in a
// temporary folder, with the window's state observed from inside the run.

#include "tdirectorylistbox.h"
#include "tdrivecombobox.h"
#include "tform1.h"
#include "tform2.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList logLines(const TForm1& form) {
    const QString text = form.Log->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A playlist of the given kind ("pls" or "wpl") naming entries, in that order.
QByteArray playlistText(const QString& kind, const QStringList& entries) {
    QByteArray text;
    if (kind == QLatin1String("pls")) {
        text = "[playlist]\n";
        for (qsizetype i = 0; i < entries.size(); ++i) {
            text += "File" + QByteArray::number(i + 1) + "=" + QFile::encodeName(entries[i]) + "\n";
        }
        text += "NumberOfEntries=" + QByteArray::number(entries.size()) + "\nVersion=2\n";
    } else {
        text = "<?wpl version=\"1.0\"?>\n<smil>\n<body>\n<seq>\n";
        for (const QString& entry : entries) {
            text += "<media src=\"" + QFile::encodeName(entry) + "\"/>\n";
        }
        text += "</seq>\n</body>\n</smil>\n";
    }
    return text;
}

// The window's state as seen from inside a run, by a timer that fires while the run delivers events.
struct RunView {
    bool seen = false;
    bool running = false;
    bool startEnabled = true;
    int cursor = -1; // the override cursor's shape, -1 for none
    bool progressShown = false;
};

// Clicks "Start!" and answers what a zero-delay timer saw during the run; also runs during (if given).
RunView clickStart(TForm1& form, const std::function<void()>& during = {}) {
    RunView view;
    QTimer timer; // dies with this call, so it can't fire after the run into a stale view
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        view.seen = true;
        view.running = form.running();
        view.startEnabled = form.Button2->isEnabled();
        view.cursor = QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1;
        view.progressShown = form.RunProgress->isVisible();
        if (during) {
            during();
        }
    });
    timer.start(0);
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    return view;
}

// The names the dialog's file list shows in its current folder.
QStringList shownNames(QFileDialog* dialog) {
    const auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    if (view == nullptr || view->model() == nullptr) {
        return {};
    }
    QStringList names;
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row) {
        names << view->model()->index(row, 0, root).data().toString();
    }
    names.sort();
    return names;
}

} // namespace

class TForm1Test : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void controlsAsDefined_data();
    void controlsAsDefined();
    void windowSettings();
    void tabOrder();
    void captionsFit_data();
    void captionsFit();
    void dialogSettings();
    void dialogShowsPlaylistsAndFolders();
    void dialogChoice_data();
    void dialogChoice();
    void drop_data();
    void drop();
    void runCopiesIntoTheListsFolder_data();
    void runCopiesIntoTheListsFolder();
    void runThatCannotStartLeavesEmptyLog_data();
    void runThatCannotStartLeavesEmptyLog();
    void destinationIsReadForEachEntry();
    void progressMovesWithinALargeFile();
    void closingDuringARunWaitsForItsEnd();
    void aboutButtonShowsTheAboutWindow();
    void screenshot();

private:
    QString path(const QString& relative) const { return m_dir->filePath(relative); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TForm1> m_form;
};

void TForm1Test::initTestCase() {
    // The file dialog keeps its history in the user's settings; keep the tests out of them.
    QStandardPaths::setTestModeEnabled(true);
}

void TForm1Test::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TForm1Test::cleanup() {
    m_form.reset();
    m_dir.reset();
}

void TForm1Test::controlsAsDefined_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint");
    QTest::newRow("Edit1") << "Edit1"
                           << "QLineEdit"
                           << "TForm1"
                           << ""
                           << "Source directory";
    QTest::newRow("Button1") << "Button1"
                             << "QPushButton"
                             << "TForm1"
                             << "Select Playlist"
                             << "";
    QTest::newRow("GroupBox1") << "GroupBox1"
                               << "QGroupBox"
                               << "TForm1"
                               << "Destination"
                               << "";
    QTest::newRow("DriveComboBox1") << "DriveComboBox1"
                                    << "TDriveComboBox"
                                    << "GroupBox1"
                                    << ""
                                    << "";
    QTest::newRow("DirectoryListBox") << "DirectoryListBox"
                                      << "TDirectoryListBox"
                                      << "GroupBox1"
                                      << ""
                                      << "";
    QTest::newRow("Button2") << "Button2"
                             << "QPushButton"
                             << "TForm1"
                             << "Start!"
                             << "Start processing";
    QTest::newRow("Log") << "Log"
                         << "QPlainTextEdit"
                         << "TForm1"
                         << ""
                         << "Log";
    QTest::newRow("Button3") << "Button3"
                             << "QPushButton"
                             << "TForm1" << QString(22, QLatin1Char('*')) << "";
    QTest::newRow("RunProgress") << "RunProgress"
                                 << "QProgressBar"
                                 << "TForm1"
                                 << ""
                                 << "";
}

void TForm1Test::controlsAsDefined() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QString, text);
    QFETCH(QString, hint);
    const auto* control = m_form->findChild<QWidget*>(name);
    QVERIFY2(control != nullptr, qPrintable(name));
    QCOMPARE(QString::fromLatin1(control->metaObject()->className()), kind);
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->toolTip(), hint);
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        QCOMPARE(button->text(), text);
    } else if (const auto* box = qobject_cast<const QGroupBox*>(control)) {
        QCOMPARE(box->title(), text);
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
        QCOMPARE(edit->text(), text);
    } else if (const auto* log = qobject_cast<const QPlainTextEdit*>(control)) {
        QCOMPARE(log->toPlainText(), text);
    }
}

void TForm1Test::windowSettings() {
    TForm1& form = *m_form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Carrytune"));
    QCOMPARE(form.size(), QSize(455, 381));
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QCOMPARE(form.pos(), QPoint(224, 207));
    QCOMPARE(QApplication::focusWidget(), form.Button1);

    QCOMPARE(form.font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(form.font().pointSize(), 8);
    QVERIFY(form.Button2->font().bold());
    QVERIFY(form.Button2->font().pointSize() > form.font().pointSize());
    QCOMPARE(form.Button2->cursor().shape(), Qt::PointingHandCursor);

    QVERIFY(form.Log->isReadOnly());
    QCOMPARE(form.Log->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(form.acceptDrops());
    QVERIFY(!form.Edit1->acceptDrops());
    QVERIFY(!form.RunProgress->isVisible());
    QVERIFY(!form.RunProgress->isTextVisible());
}

void TForm1Test::tabOrder() {
    const QStringList expected{"Edit1",   "Button1", "DriveComboBox1", "DirectoryListBox",
                               "Button2", "Log",     "Button3",        "Edit1"};
    m_form->Edit1->setFocus();
    QStringList visited;
    for (int step = 0; step < expected.size(); ++step) {
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused != nullptr);
        visited << focused->objectName();
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    QCOMPARE(visited, expected);
}

void TForm1Test::captionsFit_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("Select Playlist") << "Button1";
    QTest::newRow("Start!") << "Button2";
    QTest::newRow("asterisks") << "Button3";
    QTest::newRow("Destination") << "GroupBox1";
}

// The fonts asked for are not on Linux; whatever the system falls back to must still fit each caption's
// width.
void TForm1Test::captionsFit() {
    QFETCH(QString, name);
    const auto* control = m_form->findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    const auto* box = qobject_cast<const QGroupBox*>(control);
    const QString text = box ? box->title() : qobject_cast<const QAbstractButton*>(control)->text();
    const int margins = 2 * control->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, control);
    QVERIFY2(control->fontMetrics().horizontalAdvance(text) + margins <= control->width(),
             qPrintable(QStringLiteral("%1 is %2 px wide, its caption needs %3 px")
                            .arg(name)
                            .arg(control->width())
                            .arg(control->fontMetrics().horizontalAdvance(text) + margins)));
}

void TForm1Test::dialogSettings() {
    QFileDialog* dialog = m_form->OpenDialog;
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Select Playlist"));
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    const auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QVERIFY(types != nullptr);
    QCOMPARE(types->count(), 2);
    QCOMPARE(types->itemText(0), QStringLiteral("PLS,WPL,M3U,XSPF"));
    QCOMPARE(types->itemText(1), QStringLiteral("All files"));
}

// The first filter shows the playlists the program reads, in any case of letters, and folders to go through.
void TForm1Test::dialogShowsPlaylistsAndFolders() {
    for (const char* name : {"one.pls", "TWO.WPL", "Three.Pls", "four.m3u", "Five.M3U8", "six.XSPF",
                             "song.mp3", "notes.pls.txt", "seven.m3u9", "x.xspf.bak"}) {
        writeFile(path(QStringLiteral("lists/") + QLatin1String(name)), "x");
    }
    QVERIFY(QDir().mkpath(path("lists/sub")));
    m_form->Edit1->setText(path("lists/old.pls"));

    QStringList shown;
    QString filter;
    QTimer::singleShot(0, m_form.get(), [&] {
        QFileDialog* dialog = m_form->OpenDialog;
        const auto closeDialog = qScopeGuard([dialog] { dialog->reject(); });
        filter = dialog->selectedNameFilter();
        const QStringList expected{"Five.M3U8", "TWO.WPL",  "Three.Pls", "four.m3u",
                                   "one.pls",   "six.XSPF", "sub"};
        QTRY_COMPARE_WITH_TIMEOUT(shownNames(dialog), expected, 10000);
        shown = shownNames(dialog);
    });
    QTest::mouseClick(m_form->Button1, Qt::LeftButton);
    QCOMPARE(filter, QStringLiteral("PLS,WPL,M3U,XSPF"));
    QCOMPARE(shown,
             QStringList({"Five.M3U8", "TWO.WPL", "Three.Pls", "four.m3u", "one.pls", "six.XSPF", "sub"}));
}

void TForm1Test::dialogChoice_data() {
    QTest::addColumn<QString>("editText"); // relative to the temporary folder; empty stays empty
    QTest::addColumn<QString>("opensIn"); // relative to the temporary folder; empty for the working directory
    QTest::addColumn<QString>("choice");  // the file accepted; empty to cancel
    QTest::newRow("accept from an empty field") << ""
                                                << ""
                                                << "lists/new.pls";
    QTest::newRow("accept from the field's folder") << "lists/old.pls"
                                                    << "lists"
                                                    << "lists/new.wpl";
    QTest::newRow("accept another folder's file") << "lists/old.pls"
                                                  << "lists"
                                                  << "other/Mixed.PLS";
    QTest::newRow("cancel keeps the field") << "lists/old.pls"
                                            << "lists"
                                            << "";
    QTest::newRow("missing folder opens the working directory") << "gone/old.pls"
                                                                << ""
                                                                << "";
}

void TForm1Test::dialogChoice() {
    QFETCH(QString, editText);
    QFETCH(QString, opensIn);
    QFETCH(QString, choice);
    for (const char* name : {"lists/new.pls", "lists/new.wpl", "other/Mixed.PLS"}) {
        writeFile(path(QLatin1String(name)), "x");
    }
    const QString before = editText.isEmpty() ? QString() : path(editText);
    m_form->Edit1->setText(before);

    QString openedIn;
    QTimer::singleShot(0, m_form.get(), [&] {
        QFileDialog* dialog = m_form->OpenDialog;
        openedIn = dialog->directory().absolutePath();
        if (choice.isEmpty()) {
            dialog->reject();
        } else {
            dialog->selectFile(path(choice));
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides accept(); QDialog offers it
        }
    });
    QTest::mouseClick(m_form->Button1, Qt::LeftButton);

    QCOMPARE(openedIn, opensIn.isEmpty() ? QDir::currentPath() : path(opensIn));
    QCOMPARE(m_form->Edit1->text(), choice.isEmpty() ? before : path(choice));
    QVERIFY(!m_form->OpenDialog->isVisible());
}

void TForm1Test::drop_data() {
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("plainText");
    QTest::addColumn<bool>("accepted");
    const QUrl playlist = QUrl::fromLocalFile(QDir::temp().filePath("carrytune-drop/party.pls"));
    const QUrl other = QUrl::fromLocalFile(QDir::temp().filePath("carrytune-drop/other.wpl"));
    QTest::newRow("one playlist file") << QList<QUrl>{playlist} << "" << true;
    for (const char* name : {"party.m3u", "Party.M3U8", "party.xspf"}) {
        QTest::newRow(name) << QList<QUrl>{QUrl::fromLocalFile(QDir::temp().filePath(
                                   QStringLiteral("carrytune-drop/") + QLatin1String(name)))}
                            << "" << true;
    }
    QTest::newRow("two files") << QList<QUrl>{playlist, other} << "" << false;
    QTest::newRow("a folder") << QList<QUrl>{QUrl::fromLocalFile(QDir::tempPath())} << "" << false;
    QTest::newRow("a web address") << QList<QUrl>{QUrl("https://example.org/party.pls")} << "" << false;
    QTest::newRow("plain text") << QList<QUrl>{} << "/music/party.pls" << false;
}

void TForm1Test::drop() {
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, plainText);
    QFETCH(bool, accepted);
    m_form->Edit1->setText(QStringLiteral("before"));
    QMimeData data;
    if (!urls.isEmpty()) {
        data.setUrls(urls);
    }
    if (!plainText.isEmpty()) {
        data.setText(plainText);
    }
    const QPoint at =
        m_form->Edit1->geometry().center(); // over the field: the window takes it, not the field
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_form.get(), &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    if (accepted) {
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_form.get(), &dropped);
        QVERIFY(dropped.isAccepted());
    }
    QCOMPARE(m_form->Edit1->text(), accepted ? urls.front().toLocalFile() : QStringLiteral("before"));
}

void TForm1Test::runCopiesIntoTheListsFolder_data() {
    QTest::addColumn<QString>("playlistName");
    QTest::addColumn<QString>("kind");
    QTest::newRow("PLS") << "party.pls"
                         << "pls";
    QTest::newRow("WPL") << "party.wpl"
                         << "wpl";
    QTest::newRow("PLS, capital extension") << "Party.PLS"
                                            << "pls";
    QTest::newRow("WPL, capital extension") << "Party.Wpl"
                                            << "wpl";
}

// Existing entries, absolute or relative to the playlist's folder, are copied byte for byte into the folder
// the list shows; a missing one is logged; the summary closes the log. "Start!" is disabled and the busy
// cursor shown while the run goes on, both restored after.
void TForm1Test::runCopiesIntoTheListsFolder() {
    QFETCH(QString, playlistName);
    QFETCH(QString, kind);
    const QByteArray first("first file\0with a zero byte\n", 28);
    const QByteArray second(70000, 'b');
    writeFile(path("music/a.mp3"), first);
    writeFile(path("music/b.ogg"), second);
    const QString missing = path("music/missing.mp3");
    writeFile(path("lists/" + playlistName),
              playlistText(kind, {path("music/a.mp3"), missing, QStringLiteral("../music/b.ogg")}));
    QVERIFY(QDir().mkpath(path("dest")));

    m_form->Log->setPlainText(QStringLiteral("a line of the last run"));
    m_form->Edit1->setText(path("lists/" + playlistName));
    m_form->DirectoryListBox->setDirectory(QFile::encodeName(path("dest")));
    QCOMPARE(m_form->DirectoryListBox->directory(), QFile::encodeName(path("dest")));

    const RunView during = clickStart(*m_form);

    QVERIFY2(during.seen, "no events were delivered during the run");
    QVERIFY(during.running);
    QVERIFY(!during.startEnabled);
    QCOMPARE(during.cursor, int(Qt::WaitCursor));
    QVERIFY(during.progressShown);

    QCOMPARE(logLines(*m_form), QStringList({"Err: " + missing, QStringLiteral("Всего 2 файлов из 3")}));
    QCOMPARE(filesIn(path("dest")), QStringList({"a.mp3", "b.ogg"}));
    QCOMPARE(readFile(path("dest/a.mp3")), first);
    QCOMPARE(readFile(path("dest/b.ogg")), second);

    QVERIFY(!m_form->running());
    QVERIFY(m_form->Button2->isEnabled());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(!m_form->RunProgress->isVisible());
    QCOMPARE(QApplication::focusWidget(), m_form->Button2); // disabling it had moved the focus away
}

void TForm1Test::runThatCannotStartLeavesEmptyLog_data() {
    QTest::addColumn<QString>("playlist"); // relative to the temporary folder
    QTest::newRow("empty field") << "";
    QTest::newRow("names nothing") << "lists/none.pls";
    QTest::newRow("a folder") << "lists/folder.pls";
    QTest::newRow("unknown extension") << "lists/party.txt";
    QTest::newRow("no extension") << "lists/party";
    QTest::newRow("last dot in a folder's name") << "lists/folder.pls/party";
    QTest::newRow("not a regular file") << "lists/fifo.pls";
}

void TForm1Test::runThatCannotStartLeavesEmptyLog() {
    QFETCH(QString, playlist);
    writeFile(path("music/a.mp3"), "a");
    const QByteArray good = playlistText(QStringLiteral("pls"), {path("music/a.mp3")});
    writeFile(path("lists/party.txt"), good);
    writeFile(path("lists/party"), good);
    writeFile(path("lists/folder.pls/party"), good);
    QCOMPARE(::mkfifo(QFile::encodeName(path("lists/fifo.pls")).constData(), 0600), 0);
    QVERIFY(QDir().mkpath(path("dest")));
    m_form->DirectoryListBox->setDirectory(QFile::encodeName(path("dest")));

    m_form->Log->setPlainText(QStringLiteral("a line of the last run"));
    m_form->Edit1->setText(playlist.isEmpty() ? QString() : path(playlist));
    clickStart(*m_form);

    QCOMPARE(logLines(*m_form), QStringList());
    QCOMPARE(filesIn(path("dest")), QStringList());
    QVERIFY(!m_form->running());
    QVERIFY(m_form->Button2->isEnabled());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(!m_form->RunProgress->isVisible());
}

// A folder opened in the list during a run receives the entries still to come.
void TForm1Test::destinationIsReadForEachEntry() {
    QStringList entries;
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) {
        writeFile(path(QStringLiteral("music/") + QLatin1String(name)), name);
        entries << path(QStringLiteral("music/") + QLatin1String(name));
    }
    writeFile(path("lists/party.pls"), playlistText(QStringLiteral("pls"), entries));
    QVERIFY(QDir().mkpath(path("first")));
    QVERIFY(QDir().mkpath(path("second")));
    m_form->Edit1->setText(path("lists/party.pls"));
    m_form->DirectoryListBox->setDirectory(QFile::encodeName(path("first")));

    // The timer fires in the event delivery after the first entry.
    const RunView during = clickStart(
        *m_form, [&] { m_form->DirectoryListBox->setDirectory(QFile::encodeName(path("second"))); });

    QVERIFY(during.seen);
    QCOMPARE(filesIn(path("first")), QStringList({"a.mp3"}));
    QCOMPARE(filesIn(path("second")), QStringList({"b.mp3", "c.mp3"}));
    QCOMPARE(logLines(*m_form), QStringList({QStringLiteral("Всего 3 файлов из 3")}));
}

void TForm1Test::progressMovesWithinALargeFile() {
    QByteArray large(4 << 20, '\0');
    for (qsizetype i = 0; i < large.size(); ++i) {
        large[i] = char(i * 7 % 251);
    }
    writeFile(path("music/large.flac"), large);
    writeFile(path("music/small.mp3"), "small");
    writeFile(path("lists/party.pls"),
              playlistText(QStringLiteral("pls"), {path("music/large.flac"), path("music/small.mp3")}));
    QVERIFY(QDir().mkpath(path("dest")));
    m_form->Edit1->setText(path("lists/party.pls"));
    m_form->DirectoryListBox->setDirectory(QFile::encodeName(path("dest")));

    QSignalSpy changes(m_form->RunProgress, &QProgressBar::valueChanged);
    clickStart(*m_form);
    QList<int> values;
    for (const QList<QVariant>& change : changes) {
        values << change.front().toInt();
    }

    QCOMPARE(readFile(path("dest/large.flac")), large);
    QVERIFY(!values.isEmpty());
    for (qsizetype i = 1; i < values.size(); ++i) {
        QVERIFY2(values[i - 1] <= values[i], "the progress went back");
    }
    QCOMPARE(values.back(), m_form->RunProgress->maximum());
    QVERIFY(values.contains(m_form->RunProgress->maximum() / 2)); // one entry of two done
    bool withinFirstFile = false;
    for (const int value : values) {
        withinFirstFile = withinFirstFile || (value > 0 && value < m_form->RunProgress->maximum() / 2);
    }
    if (!withinFirstFile) {
        QSKIP("the file system copied the large file in one step (a reflink); no progress within it to see");
    }
}

void TForm1Test::closingDuringARunWaitsForItsEnd() {
    writeFile(path("music/a.mp3"), "a");
    writeFile(path("music/b.mp3"), "b");
    writeFile(path("lists/party.pls"),
              playlistText(QStringLiteral("pls"), {path("music/a.mp3"), path("music/b.mp3")}));
    QVERIFY(QDir().mkpath(path("dest")));
    m_form->Edit1->setText(path("lists/party.pls"));
    m_form->DirectoryListBox->setDirectory(QFile::encodeName(path("dest")));
    QSignalSpy closed(m_form.get(), &TForm1::closed);

    bool closeAccepted = true;
    bool visibleAfterClose = false;
    const RunView during = clickStart(*m_form, [&] {
        closeAccepted = m_form->close();
        visibleAfterClose = m_form->isVisible();
    });

    QVERIFY(during.seen);
    QVERIFY(!closeAccepted);
    QVERIFY(visibleAfterClose);
    QCOMPARE(filesIn(path("dest")), QStringList({"a.mp3", "b.mp3"}));
    QCOMPARE(logLines(*m_form), QStringList({QStringLiteral("Всего 2 файлов из 2")}));
    QCOMPARE(closed.count(), 1);
    QVERIFY(!m_form->isVisible());
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void TForm1Test::aboutButtonShowsTheAboutWindow() {
    QTest::mouseClick(m_form->Button3, Qt::LeftButton); // no About window yet: nothing happens

    TForm2 about;
    Form2 = &about;
    const auto clear = qScopeGuard([] { Form2 = nullptr; });
    QVERIFY(!about.isVisible());
    QTest::mouseClick(m_form->Button3, Qt::LeftButton);
    QTRY_VERIFY(about.isVisible());
}

void TForm1Test::screenshot() {
    writeFile(path("music/a.mp3"), "a");
    writeFile(path("music/b.ogg"), "b");
    writeFile(path("lists/party.pls"),
              playlistText(QStringLiteral("pls"),
                           {path("music/a.mp3"), path("music/missing one.mp3"), path("music/b.ogg")}));
    for (const char* folder : {"dest/Albums", "dest/Podcasts", "dest/Singles"}) {
        QVERIFY(QDir().mkpath(path(QLatin1String(folder))));
    }
    m_form->Edit1->setText(path("lists/party.pls"));
    m_form->DirectoryListBox->setDirectory(QFile::encodeName(path("dest")));
    QVERIFY(QDir().mkpath(QStringLiteral(CARRYTUNE_SCREENSHOTS)));

    QImage running; // the progress bar shows only during a run
    clickStart(*m_form, [&] { running = m_form->grab().toImage(); });
    QCOMPARE(logLines(*m_form).size(), 2);
    QVERIFY(running.save(QStringLiteral(CARRYTUNE_SCREENSHOTS "/main-running.png")));
    const QString file = QStringLiteral(CARRYTUNE_SCREENSHOTS "/main.png");
    QVERIFY(m_form->grab().save(file));
    qInfo("saved %s", qPrintable(file));
}

QTEST_MAIN(TForm1Test)
#include "tform1_test.moc"
