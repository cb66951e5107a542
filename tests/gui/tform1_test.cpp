// The main window: its definition, the playlist dialog, drops, keys, and "Start!" driving real copies in a
// temporary folder on the run's own thread, with the window's state observed while the run is held at a
// chosen point of its progress.

#include "copy/writebehind.h"
#include "settingsdialog.h"
#include "syscall_seam.h"
#include "tdirectorylistbox.h"
#include "tdrivecombobox.h"
#include "testmount.h"
#include "text/codepage.h"
#include "formtesting.h"
#include "tform1.h"
#include "tform2.h"
#include "volumes.h"

#include <QAbstractEventDispatcher>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <thread>

using formtesting::logLines;
using formtesting::readFile;
using formtesting::writeFile;

namespace {

// QFileDialog::selectFile() types the file's name into the name field only while that field lacks the
// focus: a choice made as soon as the dialog shows would race with the focus reaching the field.
void selectIn(QFileDialog* dialog, const QString& file) {
    if (QWidget* focused = dialog->focusWidget()) {
        focused->clearFocus();
    }
    dialog->selectFile(file);
}

// Whether a label shows path as a whole or, where it is too wide, as its start and its end around an
// ellipsis, within the label's width.
bool shownElided(const QLabel& label, const QString& path) {
    const QString shown = label.text();
    if (label.fontMetrics().horizontalAdvance(shown) > label.width()) {
        return false;
    }
    if (shown == path) {
        return true;
    }
    const qsizetype dots = shown.indexOf(QChar(0x2026));
    return dots > 0 && shown.count(QChar(0x2026)) == 1 && path.startsWith(shown.left(dots)) &&
           path.endsWith(shown.mid(dots + 1)) && shown.size() - 1 < path.size();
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

// The window's state as seen while a run is held.
struct RunView {
    bool seen = false;
    bool running = false;
    bool startEnabled = true;
    int cursor = -1; // the override cursor's shape, -1 for none
    bool progressShown = false;
};

// Holds the form's next run on its own thread at the first progress report that when() accepts, until
// release() or the end of this object. The GUI thread meanwhile goes on. The destructor releases the run and
// waits until the window is restored (stopping the run only if it does not end).
class RunHold {
public:
    using When = std::function<bool(const carrytune::RunProgress&)>;

    RunHold(TForm1& form, When when) : m_form(form), m_when(std::move(when)) {
        m_form.copyRun().setProgressObserver([this](const carrytune::RunProgress& progress) {
            if (m_held || !m_when(progress)) {
                return;
            }
            m_held = true;
            m_reached.release();
            m_gate.tryAcquire(1, 60000);
        });
    }
    ~RunHold() {
        release();
        // A run still held when a check failed must not outlive this object with its observer.
        if (!QTest::qWaitFor([this] { return !m_form.running(); }, 60000)) {
            m_form.copyRun().requestStop();
            (void)QTest::qWaitFor([this] { return !m_form.running(); }, 60000);
        }
        m_form.copyRun().setProgressObserver({});
    }
    RunHold(const RunHold&) = delete;
    RunHold& operator=(const RunHold&) = delete;

    // True once the run waits at its point.
    bool reached() const { return m_reached.available() > 0; }
    void release() {
        if (!m_released) {
            m_released = true;
            m_gate.release();
        }
    }

private:
    TForm1& m_form;
    When m_when;
    bool m_held = false; // on the run's thread only
    bool m_released = false;
    QSemaphore m_reached;
    QSemaphore m_gate;
};

// Clicks "Start!", holds the run at its first progress report, looks at the window and runs during (if
// given) while it is held, then lets the run go on and waits until the window is restored. A run that never
// reports (one that can't start) is only waited for; view->seen stays false.
void clickStart(TForm1& form, RunView* view, const std::function<void()>& during = {}) {
    {
        RunHold hold(form, [](const carrytune::RunProgress&) { return true; });
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(hold.reached() || !form.running(), 30000);
        if (hold.reached()) {
            view->seen = true;
            view->running = form.running();
            view->startEnabled = form.Button2->isEnabled();
            view->cursor = QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1;
            view->progressShown = form.RunProgress->isVisible();
            if (during) {
                during();
            }
        }
    }
    QTRY_VERIFY_WITH_TIMEOUT(!form.running(), 30000);
}

// Bytes that differ from place to place, so that a shifted or partial copy shows.
QByteArray patterned(qsizetype size) {
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i) {
        bytes[i] = char(i * 7 % 251);
    }
    return bytes;
}

// Counts the events this thread's objects receive, by type.
class EventCounter : public QObject {
public:
    EventCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~EventCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count(QEvent::Type type) const { return m_counts.value(type); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        ++m_counts[event->type()];
        return QObject::eventFilter(watched, event);
    }

private:
    QHash<QEvent::Type, int> m_counts;
};

// The list's item for folder, or nullptr.
QListWidgetItem* itemFor(const TDirectoryListBox& list, const QString& folder) {
    for (int row = 0; row < list.count(); ++row) {
        if (list.item(row)->data(TDirectoryListBox::PathRole).toByteArray() == QFile::encodeName(folder)) {
            return list.item(row);
        }
    }
    return nullptr;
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

// A session bus of the test's own (dbus-daemon), so that notifications go nowhere else.
class PrivateBus {
public:
    PrivateBus() {
        m_daemon.start(
            QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!m_daemon.waitForStarted(5000)) {
            m_why = QStringLiteral("dbus-daemon could not start (package dbus)");
            return;
        }
        for (int i = 0; i < 50 && m_address.isEmpty(); ++i) {
            m_daemon.waitForReadyRead(100);
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        }
        if (m_address.isEmpty()) {
            m_why = QStringLiteral("dbus-daemon gave no address");
        }
    }
    ~PrivateBus() {
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    bool started() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    QString why() const { return m_why; }

private:
    QProcess m_daemon;
    QString m_address;
    QString m_why;
};

// The freedesktop notification service, as far as the window uses it.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QStringList summaries;
    QStringList bodies;
    QList<QStringList> actions;

    // Emits ActionInvoked for the last notification, as the desktop does when the user picks action.
    void invoke(QDBusConnection& bus, const QString& action) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("ActionInvoked"));
        signal << uint(summaries.size()) << action;
        bus.send(signal);
    }

public slots:
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
                const QStringList& offered, const QVariantMap&, int) {
        summaries << summary;
        bodies << body;
        actions << offered;
        return uint(summaries.size());
    }
};

// Takes the URLs the window asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls << url; }
};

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
    void windowStaysInsideTheScreen();
    void tabOrder();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void controlHomeAndEndMoveThroughTheLog();
    void captionsFit_data();
    void captionsFit();
    void dialogSettings();
    void dialogShowsPlaylistsAndFolders();
    void dialogChoice_data();
    void dialogChoice();
    void dialogOpensEmptyAndUnclipped();
    void drop_data();
    void drop();
    void runCopiesIntoTheListsFolder_data();
    void runCopiesIntoTheListsFolder();
    void manyLinesReachTheLogInOrder();
    void entriesThatWouldDisguiseTheirLineAreShownEscaped();
    void runThatCannotStartLogsWhy_data();
    void runThatCannotStartLogsWhy();
    void highlightedFolderIsTheDestination();
    void destinationIsFixedWhenTheRunStarts();
    void progressMovesWithinALargeFile();
    void stopEndsARunAndRemovesThePartialCopy_data();
    void stopEndsARunAndRemovesThePartialCopy();
    void closingAfterTheRunEndedUnderTheQuestion();
    void windowAnswersDuringARun();
    void waitingForTheDeviceIsShown_data();
    void waitingForTheDeviceIsShown();
    void runIntoTheDialogsLastFolderCostsNoMoreThanElsewhere();
    void aboutButtonShowsTheAboutWindow();
    void aVolumeThatDoesNotAnswerHoldsNothingUp();
    void aVolumeThatAnswersLateShowsItsSizeWhenItDoes();
    void anUnmountedDestinationStopsTheRunAndIsThenRefused();
    void aRerunReportsWhatTheFirstRunReported();
    void aLeadingTildeIsTheHomeFolder();
    void theListShowsNewFolders_data();
    void theListShowsNewFolders();
    void aClickOnEmptySpaceKeepsTheDestinationHighlighted();
    void aLongDestinationIsShownWithItsMiddleElided();
    void aTypeAheadMissLeavesTheDestinationShown();
    void newFolderIsMadeInTheHighlightedFolder();
    void theFrameStaysOnTheScreen();
    void progressTellsTheFileAndThePace();
    void severalPlaylistsRunOneAfterAnother();
    void placesAndSettingsAreRemembered();
    void windowsSettingsReachTheRun_data();
    void windowsSettingsReachTheRun();
    void windowsSettingsSurviveARestart();
    void codePageIsCheckedAtAccept_data();
    void codePageIsCheckedAtAccept();
    void windowsSettingsAreKeyboardReachable();
    void saveLogWritesWhatTheLogShows();
    void theEndOfARunInTheBackgroundIsNotified();
    void openDestinationOpensTheLastRunsFolder();
    void mnemonicsReachTheirControls_data();
    void mnemonicsReachTheirControls();
    void screenshot();

private:
    QString path(const QString& relative) const { return m_dir->filePath(relative); }
    // Opens the window's settings with "Settings…", lets change set the dialog and presses OK; false when the
    // dialog refused it: refused is then shown the dialog, which is cancelled after.
    bool changeSettings(const std::function<void(SettingsDialog&)>& change,
                        const std::function<void(SettingsDialog&)>& refused = {});
    // Writes a large file, a small one and a playlist naming both (in that order) as lists/party.pls.
    QByteArray writeLargeThenSmall();
    // Copies count small files into destination, first cancelling the dialog opened on dialogFolder when one
    // is given; *events: the events of type this thread received during the run.
    void eventsOfARun(const QString& destination, const QString& dialogFolder, int count, QEvent::Type type,
                      int* events);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TForm1> m_form;
    PrivateBus m_bus;
};

void TForm1Test::initTestCase() {
    formtesting::keepSettingsApart(); // the file dialog keeps its history there too
    if (m_bus.started()) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8()); // before the first use of the bus
    }
}

void TForm1Test::init() {
    formtesting::forgetSettings(); // no places from a test before
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_form = std::make_unique<TForm1>();
    formtesting::showActive(*m_form);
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
    QTest::addColumn<QString>("hint"); // how the tool tip starts: every control has one
    const auto row = [](const char* name, const char* kind, const char* parent, const QString& text,
                        const char* hint) {
        QTest::newRow(name) << name << kind << parent << text << QString::fromUtf8(hint);
    };
    row("Label1", "QLabel", "TForm1", "&Playlist:", "The playlist whose files are copied");
    row("Edit1", "QLineEdit", "TForm1", "",
        "The playlist whose files are copied: a PLS, WPL, M3U, M3U8 or XSPF");
    row("Button1", "QPushButton", "TForm1", "Se&lect Playlist", "Choose the playlist, or several");
    row("GroupBox1", "QGroupBox", "TForm1", "&Destination", "The folder the files are copied into");
    row("DriveComboBox1", "TDriveComboBox", "GroupBox1", "", "The volume to copy to");
    row("DirectoryListBox", "TDirectoryListBox", "GroupBox1", "", "The destination: the highlighted folder");
    row("DestinationPath", "QLabel", "GroupBox1", "@", "Start! copies into @");
    row("SettingsButton", "QPushButton", "TForm1", "Sett&ings…", "Options for the window and the next run");
    row("CheckButton", "QPushButton", "TForm1", "Chec&k", "See what a run would copy and whether it fits");
    row("Button2", "QPushButton", "TForm1", "&Start!", "Start processing");
    row("Button4", "QPushButton", "TForm1", "S&top", "Stop the run");
    row("OpenDestination", "QPushButton", "TForm1", "&Open destination", "Open the last run's destination");
    row("RunStatus", "QLabel", "TForm1", "", "The run's pace");
    row("Log", "QPlainTextEdit", "TForm1", "", "The run's log; its context menu saves it");
    row("Button3", "QPushButton", "TForm1", QString(22, QLatin1Char('*')), "About Carrytune");
    row("RunProgress", "QProgressBar", "TForm1", "", "Copying; Esc stops the run");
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
    const QString shownPath = QFile::decodeName(m_form->DirectoryListBox->highlighted());
    QVERIFY2(control->toolTip().startsWith(hint.replace(QLatin1Char('@'), shownPath)),
             qPrintable(control->toolTip()));
    text.replace(QLatin1Char('@'), shownPath);
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        if (name == QLatin1String("DestinationPath")) {
            // The working folder's path may or may not fit the label, depending on where the suite runs.
            QVERIFY2(shownElided(*label, text), qPrintable(label->text()));
        } else {
            QCOMPARE(label->text(), text);
        }
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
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
    // A fixed size: the frame offers no maximize button.
    QVERIFY(!form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(form.windowFlags().testFlag(Qt::CustomizeWindowHint));
    QVERIFY(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));

    // The desktop's font, not one the window names.
    QCOMPARE(form.font(), QApplication::font());
    QVERIFY(form.Button2->font().bold());
    QVERIFY(form.Button2->font().pointSize() > form.font().pointSize());
    QCOMPARE(form.Button2->cursor().shape(), Qt::PointingHandCursor);

    QVERIFY(form.Log->isReadOnly());
    QCOMPARE(form.Log->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(form.acceptDrops());
    QVERIFY(!form.Edit1->acceptDrops());
    QVERIFY(!form.RunProgress->isVisible());
    QVERIFY(!form.RunProgress->isTextVisible());
    QVERIFY(!form.Button4->isVisible());
    QVERIFY(!form.OpenDestination->isVisible());
    QCOMPARE(form.Label1->buddy(), form.Edit1);
}

// The defined position fits this screen; the window is where it asks to be, wholly inside the screen.
void TForm1Test::windowStaysInsideTheScreen() {
    const QRect available = m_form->screen()->availableGeometry();
    QVERIFY(available.contains(QRect(QPoint(224, 207), m_form->size())));
    QVERIFY(available.contains(m_form->geometry()));
}

void TForm1Test::tabOrder() {
    // As the layout reads, top to bottom, left column before right; Stop and "Open destination" are hidden.
    const QStringList expected{"Edit1",          "Button1",     "DirectoryListBox", "DriveComboBox1",
                               "SettingsButton", "CheckButton", "Button2",          "Log",
                               "Button3",        "Edit1"};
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

void TForm1Test::enterPressesTheFocusedButton_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    for (const char* button : {"Button1", "Button2", "Button3"}) {
        QTest::addRow("Return on %s", button) << button << int(Qt::Key_Return);
        QTest::addRow("Enter on %s", button) << button << int(Qt::Key_Enter);
    }
}

// Enter presses a focused button as Space does: the dialog opens, a run starts, the About button is pressed.
void TForm1Test::enterPressesTheFocusedButton() {
    QFETCH(QString, button);
    QFETCH(int, key);
    auto* pressed = m_form->findChild<QPushButton*>(button);
    QVERIFY(pressed != nullptr);
    QSignalSpy clicks(pressed, &QPushButton::clicked);
    bool dialogShown = false;
    if (button == QLatin1String("Button1")) {
        QTimer::singleShot(0, m_form.get(), [&] {
            dialogShown = m_form->OpenDialog != nullptr && m_form->OpenDialog->isVisible();
            if (m_form->OpenDialog != nullptr) {
                m_form->OpenDialog->reject();
            }
        });
    }
    pressed->setFocus();
    QTest::keyClick(pressed, Qt::Key(key));
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(dialogShown, button == QLatin1String("Button1"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->running(), 30000);
}

// The read-only log has no text cursor; Ctrl+Home and Ctrl+End still take it to its top and its end.
void TForm1Test::controlHomeAndEndMoveThroughTheLog() {
    QStringList lines;
    for (int i = 0; i < 300; ++i) {
        lines << QStringLiteral("Err: line %1").arg(i);
    }
    m_form->Log->setPlainText(lines.join(QLatin1Char('\n')));
    QScrollBar* bar = m_form->Log->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum() / 2);
    m_form->Log->setFocus();

    QTest::keyClick(m_form->Log, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(bar->value(), bar->maximum());
    QTest::keyClick(m_form->Log, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(bar->value(), bar->minimum());
    QCOMPARE(m_form->Log->toPlainText(), lines.join(QLatin1Char('\n')));
}

void TForm1Test::captionsFit_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("Select Playlist") << "Button1";
    QTest::newRow("Start!") << "Button2";
    QTest::newRow("asterisks") << "Button3";
    QTest::newRow("Destination") << "GroupBox1";
    QTest::newRow("Settings…") << "SettingsButton";
    QTest::newRow("Stop") << "Button4";
    QTest::newRow("Open destination") << "OpenDestination";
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

// The dialog exists only while it is shown, so that no folder is watched while it is closed.
void TForm1Test::dialogSettings() {
    QCOMPARE(m_form->OpenDialog, nullptr);
    QCOMPARE(m_form->findChildren<QFileDialog*>().size(), 0);
    QString title;
    QFileDialog::FileMode mode = QFileDialog::Directory;
    QFileDialog::AcceptMode accept = QFileDialog::AcceptSave;
    bool ownDialog = false;
    QStringList types;
    QTimer::singleShot(0, m_form.get(), [&] {
        QFileDialog* dialog = m_form->OpenDialog;
        if (dialog == nullptr) {
            return;
        }
        title = dialog->windowTitle();
        mode = dialog->fileMode();
        accept = dialog->acceptMode();
        ownDialog = dialog->testOption(QFileDialog::DontUseNativeDialog);
        if (const auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
            for (int i = 0; i < combo->count(); ++i) {
                types << combo->itemText(i);
            }
        }
        dialog->reject();
    });
    QTest::mouseClick(m_form->Button1, Qt::LeftButton);

    QCOMPARE(title, QStringLiteral("Select Playlist"));
    QCOMPARE(mode, QFileDialog::ExistingFiles);
    QCOMPARE(accept, QFileDialog::AcceptOpen);
    QVERIFY(ownDialog);
    QCOMPARE(types, QStringList({"PLS,WPL,M3U,XSPF", "All files"}));
    QCOMPARE(m_form->OpenDialog, nullptr);
    QCOMPARE(m_form->findChildren<QFileDialog*>().size(), 0);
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
            selectIn(dialog, path(choice));
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides accept(); QDialog offers it
        }
    });
    QTest::mouseClick(m_form->Button1, Qt::LeftButton);

    QCOMPARE(openedIn, opensIn.isEmpty() ? QDir::currentPath() : path(opensIn));
    QCOMPARE(m_form->Edit1->text(), choice.isEmpty() ? before : path(choice));
    QCOMPARE(m_form->OpenDialog, nullptr);
}

// A second opening starts with an empty file-name field, and every column of the detailed view shows its
// whole text: the dialog is wide enough for them.
void TForm1Test::dialogOpensEmptyAndUnclipped() {
    writeFile(path("lists/a rather long playlist name.pls"), QByteArray(5000, 'x'));
    writeFile(path("lists/other.wpl"), "x");
    m_form->Edit1->setText(path("lists/other.wpl"));
    QTimer::singleShot(0, m_form.get(), [&] {
        selectIn(m_form->OpenDialog, path("lists/other.wpl"));
        static_cast<QDialog*>(m_form->OpenDialog)->accept();
    });
    QTest::mouseClick(m_form->Button1, Qt::LeftButton);
    QCOMPARE(m_form->Edit1->text(), path("lists/other.wpl"));

    QString nameField = QStringLiteral("not looked at");
    QStringList clipped;
    int columnsWidth = 0;
    int viewportWidth = 0;
    QTimer::singleShot(0, m_form.get(), [&] {
        QFileDialog* dialog = m_form->OpenDialog;
        const auto closeDialog = qScopeGuard([dialog] { dialog->reject(); });
        if (const auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            nameField = field->text();
        }
        dialog->setViewMode(QFileDialog::Detail);
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(view != nullptr && view->model() != nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(view->model()->rowCount(view->rootIndex()), 2, 10000);
        const QHeaderView* header = view->header();
        const int margin = 2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view);
        for (int row = 0; row < 2; ++row) {
            for (int column = 1; column < header->count(); ++column) {
                const QString text = view->model()->index(row, column, view->rootIndex()).data().toString();
                if (view->fontMetrics().horizontalAdvance(text) + margin > header->sectionSize(column)) {
                    clipped << QStringLiteral("%1 (%2 px in %3)")
                                   .arg(text)
                                   .arg(view->fontMetrics().horizontalAdvance(text) + margin)
                                   .arg(header->sectionSize(column));
                }
            }
        }
        for (int column = 0; column < header->count(); ++column) {
            columnsWidth += header->sectionSize(column);
        }
        viewportWidth = view->viewport()->width();
        if (auto* places = dialog->findChild<QListView*>(QStringLiteral("sidebar"))) {
            if (places->sizeHintForColumn(0) > places->viewport()->width()) {
                clipped << QStringLiteral("the places beside the view");
            }
        }
        QVERIFY(QDir().mkpath(QStringLiteral(CARRYTUNE_SCREENSHOTS)));
        QVERIFY(dialog->grab().save(QStringLiteral(CARRYTUNE_SCREENSHOTS "/dialog.png")));
    });
    QTest::mouseClick(m_form->Button1, Qt::LeftButton);

    QCOMPARE(nameField, QString());
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
    QVERIFY2(columnsWidth <= viewportWidth,
             qPrintable(QStringLiteral("columns %1 px, view %2 px").arg(columnsWidth).arg(viewportWidth)));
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
    QTest::newRow("two files") << QList<QUrl>{playlist, other} << "" << true;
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
    QStringList paths;
    for (const QUrl& url : urls) {
        paths << url.toLocalFile();
    }
    // Several are queued: each in quotes, as a file dialog shows several files.
    const QString field = paths.size() == 1
                              ? paths.front()
                              : QLatin1Char('"') + paths.join(QStringLiteral("\" \"")) + QLatin1Char('"');
    QCOMPARE(m_form->Edit1->text(), accepted ? field : QStringLiteral("before"));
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

    RunView during;
    clickStart(*m_form, &during);

    QVERIFY2(during.seen, "the run reported no progress");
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

// More lines than the window appends at once: every one arrives, in the run's order, before the summary.
void TForm1Test::manyLinesReachTheLogInOrder() {
    QStringList entries;
    QStringList expected;
    for (int i = 0; i < 2500; ++i) {
        entries << path(QStringLiteral("music/missing %1.mp3").arg(i));
        expected << QStringLiteral("Err: ") + entries.back();
    }
    writeFile(path("music/found.mp3"), "found");
    entries.insert(1234, path("music/found.mp3"));
    expected << QStringLiteral("Всего 1 файлов из 2501");
    writeFile(path("lists/party.pls"), playlistText(QStringLiteral("pls"), entries));
    QVERIFY(QDir().mkpath(path("dest")));
    m_form->Edit1->setText(path("lists/party.pls"));
    m_form->DirectoryListBox->setDirectory(QFile::encodeName(path("dest")));

    QTest::mouseClick(m_form->Button2, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->running(), 30000);

    QCOMPARE(logLines(*m_form), expected);
    QCOMPARE(filesIn(path("dest")), QStringList({"found.mp3"}));
}

// A playlist can't make the log show what it does not say: a right-to-left override would show
// "\u202E3pm.exe_tnedicni" as "Err: incident_exe.mp3", and C1 controls and bytes that are no UTF-8 would
// reach the log as they are. The window shows them escaped, as the command line does.
void TForm1Test::entriesThatWouldDisguiseTheirLineAreShownEscaped() {
    // A byte that is no UTF-8 makes the whole playlist one in a code page, whose entries the log shows read
    // in it: so the raw byte has a playlist of its own, and the UTF-8 forgeries another.
    QByteArray utf8 = "#EXTM3U\n";
    utf8 += "\xE2\x80\xAE"
            "3pm.exe_tnedicni\n";
    utf8 += "\xC2\x9B"
            "2Jcsi.mp3\n";
    utf8 += "\xE2\x81\xA6isolate\xE2\x81\xA9.mp3\n";
    const QByteArray raw = "#EXTM3U\nraw\x9B"
                           "byte.mp3\n";
    const QList<std::pair<QByteArray, QStringList>> cases = {
        {utf8,
         {QStringLiteral("Err: \\u{202E}3pm.exe_tnedicni"), QStringLiteral("Err: \\u{009B}2Jcsi.mp3"),
          QStringLiteral("Err: \\u{2066}isolate\\u{2069}.mp3"), QStringLiteral("Всего 0 файлов из 3")}},
        {raw, {QStringLiteral("Err: raw\u203Abyte.mp3"), QStringLiteral("Всего 0 файлов из 1")}},
    };
    QVERIFY(QDir().mkpath(path("dest")));
    for (const auto& [text, lines] : cases) {
        writeFile(path("lists/party.m3u"), text);
        m_form->Edit1->setText(path("lists/party.m3u"));
        m_form->DirectoryListBox->setDirectory(QFile::encodeName(path("dest")));

        QTest::mouseClick(m_form->Button2, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!m_form->running(), 30000);

        QCOMPARE(logLines(*m_form), lines);
    }
}

void TForm1Test::runThatCannotStartLogsWhy_data() {
    QTest::addColumn<QString>("playlist"); // relative to the temporary folder
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("line"); // "@" stands for the temporary folder
    QTest::newRow("empty field") << ""
                                 << "dest"
                                 << "choose a playlist first";
    QTest::newRow("only spaces") << "  "
                                 << "dest"
                                 << "choose a playlist first";
    QTest::newRow("a binary file named .pls") << "lists/binary.pls"
                                              << "dest"
                                              << "not a playlist: no entries read: @/lists/binary.pls";
    QTest::newRow("a playlist of no entries") << "lists/empty.pls"
                                              << "dest"
                                              << "not a playlist: no entries read: @/lists/empty.pls";
    QTest::newRow("names nothing") << "lists/none.pls"
                                   << "dest"
                                   << "no such playlist: @/lists/none.pls";
    QTest::newRow("a folder") << "lists/folder.pls"
                              << "dest"
                              << "is a folder, not a playlist: @/lists/folder.pls";
    QTest::newRow("unknown extension")
        << "lists/party.mp3"
        << "dest"
        << "not a playlist of a kind carrytune reads (.pls, .wpl, .m3u, .m3u8, .xspf): @/lists/party.mp3";
    QTest::newRow("no extension")
        << "lists/party"
        << "dest"
        << "not a playlist of a kind carrytune reads (.pls, .wpl, .m3u, .m3u8, .xspf): @/lists/party";
    QTest::newRow("last dot in a folder's name") << "lists/folder.pls/party"
                                                 << "dest"
                                                 << "not a playlist of a kind carrytune reads (.pls, .wpl, "
                                                    ".m3u, .m3u8, .xspf): @/lists/folder.pls/party";
    QTest::newRow("not a regular file") << "lists/fifo.pls"
                                        << "dest"
                                        << "cannot read playlist: @/lists/fifo.pls: Not a regular file";
    QTest::newRow("destination removed") << "lists/good.pls"
                                         << "gone"
                                         << "destination is not a folder: @/gone";
    QTest::newRow("destination replaced by a file") << "lists/good.pls"
                                                    << "dest-file"
                                                    << "destination is not a folder: @/dest-file";
}

// One line says why, in the command line's words; nothing is copied and the window is restored.
void TForm1Test::runThatCannotStartLogsWhy() {
    QFETCH(QString, playlist);
    QFETCH(QString, destination);
    QFETCH(QString, line);
    writeFile(path("music/a.mp3"), "a");
    const QByteArray good = playlistText(QStringLiteral("pls"), {path("music/a.mp3")});
    writeFile(path("lists/good.pls"), good);
    writeFile(path("lists/party.mp3"), good);
    writeFile(path("lists/party"), good);
    writeFile(path("lists/folder.pls/party"), good);
    writeFile(path("lists/binary.pls"), QByteArray("\x7F"
                                                   "ELF\x02\x01\x01\0\0\0\xFF\xFE\x10\x00",
                                                   15));
    writeFile(path("lists/empty.pls"), "[playlist]\nNumberOfEntries=0\nVersion=2\n");
    QCOMPARE(::mkfifo(QFile::encodeName(path("lists/fifo.pls")).constData(), 0600), 0);
    for (const char* folder : {"dest", "gone", "dest-file"}) {
        QVERIFY(QDir().mkpath(path(QLatin1String(folder))));
    }
    m_form->DirectoryListBox->setDirectory(QFile::encodeName(path(destination)));
    // The folder the list shows goes away, or becomes a file, before "Start!".
    QVERIFY(QDir(path("gone")).removeRecursively());
    QVERIFY(QDir(path("dest-file")).removeRecursively());
    writeFile(path("dest-file"), "a file now");

    m_form->Log->setPlainText(QStringLiteral("a line of the last run"));
    m_form->Edit1->setText(playlist.trimmed().isEmpty() ? playlist : path(playlist));
    RunView during;
    clickStart(*m_form, &during);

    QCOMPARE(logLines(*m_form), QStringList({line.replace(QLatin1Char('@'), m_dir->path())}));
    QCOMPARE(filesIn(path("dest")), QStringList());
    QVERIFY(!m_form->running());
    QVERIFY(m_form->Button2->isEnabled());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(!m_form->RunProgress->isVisible());
}

// A single click only highlights a folder, and the copies go to the highlighted folder; a double click
// opens one, as before.
void TForm1Test::highlightedFolderIsTheDestination() {
    writeFile(path("music/a.mp3"), "a");
    writeFile(path("lists/party.pls"), playlistText(QStringLiteral("pls"), {path("music/a.mp3")}));
    QVERIFY(QDir().mkpath(path("dest/sub1")));
    QVERIFY(QDir().mkpath(path("dest/sub2")));
    m_form->Edit1->setText(path("lists/party.pls"));
    TDirectoryListBox* list = m_form->DirectoryListBox;
    list->setDirectory(QFile::encodeName(path("dest")));
    const auto itemFor = [list](const QString& folder) -> QListWidgetItem* {
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->data(TDirectoryListBox::PathRole).toByteArray() ==
                QFile::encodeName(folder)) {
                return list->item(row);
            }
        }
        return nullptr;
    };
    QListWidgetItem* sub2 = itemFor(path("dest/sub2"));
    QVERIFY(sub2 != nullptr);
    list->scrollToItem(sub2);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(sub2).center());
    QCOMPARE(list->directory(), QFile::encodeName(path("dest")));
    QCOMPARE(list->highlighted(), QFile::encodeName(path("dest/sub2")));

    RunView during;
    clickStart(*m_form, &during);
    QCOMPARE(filesIn(path("dest/sub2")), QStringList({"a.mp3"}));
    QCOMPARE(filesIn(path("dest")), QStringList());

    // Opened by a double click, sub1 is highlighted as well: the next run goes there.
    QListWidgetItem* sub1 = itemFor(path("dest/sub1"));
    QVERIFY(sub1 != nullptr);
    const QPoint centre = list->visualItemRect(sub1).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
    QCOMPARE(list->directory(), QFile::encodeName(path("dest/sub1")));
    clickStart(*m_form, &during);
    QCOMPARE(filesIn(path("dest/sub1")), QStringList({"a.mp3"}));
    QCOMPARE(logLines(*m_form), QStringList({QStringLiteral("Всего 1 файлов из 1")}));
}

// The destination is read when the run starts: a folder clicked in the list during the run is shown as the
// next run's, and the run's entries all go where it started.
void TForm1Test::destinationIsFixedWhenTheRunStarts() {
    QStringList entries;
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) {
        writeFile(path(QStringLiteral("music/") + QLatin1String(name)), name);
        entries << path(QStringLiteral("music/") + QLatin1String(name));
    }
    writeFile(path("lists/party.pls"), playlistText(QStringLiteral("pls"), entries));
    QVERIFY(QDir().mkpath(path("dest/first")));
    QVERIFY(QDir().mkpath(path("dest/second")));
    m_form->Edit1->setText(path("lists/party.pls"));
    TDirectoryListBox* list = m_form->DirectoryListBox;
    list->setDirectory(QFile::encodeName(path("dest/first")));

    {
        RunHold hold(*m_form, [](const carrytune::RunProgress& p) { return p.entriesDone == 1; });
        QTest::mouseClick(m_form->Button2, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(hold.reached(), 30000);
        list->setDirectory(QFile::encodeName(path("dest")));
        QListWidgetItem* second = itemFor(*list, path("dest/second"));
        QVERIFY(second != nullptr);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(second).center());
        QCOMPARE(list->highlighted(), QFile::encodeName(path("dest/second")));
        QVERIFY(m_form->DestinationPath->toolTip().endsWith(path("dest/second")));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->running(), 30000);

    QCOMPARE(filesIn(path("dest/first")), QStringList({"a.mp3", "b.mp3", "c.mp3"}));
    QCOMPARE(filesIn(path("dest/second")), QStringList());
    QCOMPARE(logLines(*m_form), QStringList({QStringLiteral("Всего 3 файлов из 3")}));
}

QByteArray TForm1Test::writeLargeThenSmall() {
    // Under the write-behind's first bound, so that its steps are waited for only at the end.
    const QByteArray large =
        patterned(static_cast<int>(carrytune::WriteBehindLimits{}.initialBound - (1 << 20)));
    writeFile(path("music/large.flac"), large);
    writeFile(path("music/small.mp3"), "small");
    writeFile(path("lists/party.pls"),
              playlistText(QStringLiteral("pls"), {path("music/large.flac"), path("music/small.mp3")}));
    return large;
}

// The bar shows the part of a large file copied so far, then one entry of two, then all.
void TForm1Test::progressMovesWithinALargeFile() {
    const QByteArray large = writeLargeThenSmall();
    QVERIFY(QDir().mkpath(path("dest")));
    m_form->Edit1->setText(path("lists/party.pls"));
    m_form->DirectoryListBox->setDirectory(QFile::encodeName(path("dest")));
    const int half = m_form->RunProgress->maximum() / 2;

    QSignalSpy changes(m_form->RunProgress, &QProgressBar::valueChanged);
    bool withinFirstFile = false;
    {
        RunHold inFile(*m_form, [](const carrytune::RunProgress& p) { return p.fileSize > 0; });
        QTest::mouseClick(m_form->Button2, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(inFile.reached(), 30000);
        const carrytune::RunProgress at = m_form->copyRun().progress();
        withinFirstFile = at.fileDone < at.fileSize;
        if (withinFirstFile) {
            QTRY_VERIFY_WITH_TIMEOUT(m_form->RunProgress->value() > 0 && m_form->RunProgress->value() < half,
                                     10000);
        }
    }
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->running(), 30000);
    {
        RunHold between(*m_form, [](const carrytune::RunProgress& p) { return p.entriesDone == 1; });
        QVERIFY(QFile::remove(path("dest/large.flac")));
        QVERIFY(QFile::remove(path("dest/small.mp3")));
        QTest::mouseClick(m_form->Button2, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(between.reached(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(m_form->RunProgress->value(), half, 10000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->running(), 30000);

    QCOMPARE(readFile(path("dest/large.flac")), large);
    QList<int> values;
    for (const QList<QVariant>& change : changes) {
        values << change.front().toInt();
    }
    QVERIFY(values.contains(m_form->RunProgress->maximum()));
    if (!withinFirstFile) {
        QSKIP("the file system copied the large file in one step (a reflink); no progress within it to see");
    }
}

void TForm1Test::stopEndsARunAndRemovesThePartialCopy_data() {
    QTest::addColumn<QString>("how");     // "Esc" or "close"
    QTest::addColumn<QString>("focused"); // the control that has the focus when Esc is pressed
    for (const char* focused : {"Edit1", "Button1", "DirectoryListBox", "DriveComboBox1", "Log", "Button3"}) {
        QTest::addRow("Esc in %s", focused) << "Esc" << focused;
    }
    QTest::newRow("closing the window, after the question") << "close"
                                                            << "";
    QTest::newRow("the Stop button") << "Stop"
                                     << "";
}

// Stopped in the middle of a large file, the run removes the partial copy, logs the summary so far and the
// stopped line, and leaves the window restored; closing the window stops the run, then the window closes.
void TForm1Test::stopEndsARunAndRemovesThePartialCopy() {
    QFETCH(QString, how);
    QFETCH(QString, focused);
    const QByteArray large = writeLargeThenSmall();
    QVERIFY(QDir().mkpath(path("dest")));
    m_form->Edit1->setText(path("lists/party.pls"));
    m_form->DirectoryListBox->setDirectory(QFile::encodeName(path("dest")));
    QSignalSpy closed(m_form.get(), &TForm1::closed);

    bool closeAccepted = true;
    {
        RunHold inFile(*m_form, [](const carrytune::RunProgress& p) { return p.fileSize > 0; });
        QTest::mouseClick(m_form->Button2, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(inFile.reached(), 30000);
        if (how == QLatin1String("close")) {
            closeAccepted = m_form->close();
            QTRY_VERIFY(m_form->CloseQuestion != nullptr && m_form->CloseQuestion->isVisible());
            QVERIFY(m_form->running()); // nothing stops before the answer
            const auto buttons = m_form->CloseQuestion->buttons();
            const auto stop = std::find_if(buttons.begin(), buttons.end(), [](QAbstractButton* b) {
                return b->text() == QLatin1String("Stop and close");
            });
            QVERIFY(stop != buttons.end());
            QTest::mouseClick(*stop, Qt::LeftButton);
        } else if (how == QLatin1String("Stop")) {
            QVERIFY(m_form->Button4->isVisible());
            QTest::mouseClick(m_form->Button4, Qt::LeftButton);
        } else {
            auto* control = m_form->findChild<QWidget*>(focused);
            QVERIFY(control != nullptr);
            control->setFocus();
            QCOMPARE(QApplication::focusWidget(), control);
            QTest::keyClick(control, Qt::Key_Escape);
        }
        QVERIFY(m_form->running()); // the window waits for the run to stop
    }
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->running(), 30000);

    // A file system that clones copies the large file whole in one step, before the stop can reach it.
    const QStringList left = filesIn(path("dest"));
    QVERIFY2(left.isEmpty() || left == QStringList({"large.flac"}), qPrintable(left.join(QLatin1Char(' '))));
    if (!left.isEmpty()) {
        QCOMPARE(readFile(path("dest/large.flac")), large);
    }
    QCOMPARE(logLines(*m_form), QStringList({QStringLiteral("Всего %1 файлов из 2").arg(left.size()),
                                             QStringLiteral("Stopped before the end of the playlist.")}));
    QVERIFY(m_form->Button2->isEnabled());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(!m_form->RunProgress->isVisible());
    if (how == QLatin1String("close")) {
        QVERIFY(!closeAccepted);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!m_form->isVisible());
    } else {
        QCOMPARE(closed.count(), 0);
        QVERIFY(m_form->isVisible());
    }
}

// A run that ends while the question before closing is asked leaves the answer "Stop and close" its
// meaning: the window closes (it used to stay open, waiting for a run that was already over).
void TForm1Test::closingAfterTheRunEndedUnderTheQuestion() {
    writeLargeThenSmall();
    QVERIFY(QDir().mkpath(path("dest")));
    m_form->Edit1->setText(path("lists/party.pls"));
    m_form->DirectoryListBox->setDirectory(QFile::encodeName(path("dest")));
    QSignalSpy closed(m_form.get(), &TForm1::closed);
    {
        RunHold inFile(*m_form, [](const carrytune::RunProgress& p) { return p.fileSize > 0; });
        QTest::mouseClick(m_form->Button2, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(inFile.reached(), 30000);
        QVERIFY(!m_form->close());
        QTRY_VERIFY(m_form->CloseQuestion != nullptr && m_form->CloseQuestion->isVisible());
        inFile.release();
        QTRY_VERIFY_WITH_TIMEOUT(!m_form->running(), 30000);
    }
    QVERIFY(m_form->CloseQuestion != nullptr);
    const auto buttons = m_form->CloseQuestion->buttons();
    const auto stop = std::find_if(buttons.begin(), buttons.end(), [](QAbstractButton* b) {
        return b->text() == QLatin1String("Stop and close");
    });
    QVERIFY(stop != buttons.end());
    QTest::mouseClick(*stop, Qt::LeftButton);
    QTRY_COMPARE(closed.count(), 1);
    QVERIFY(!m_form->isVisible());
    QCOMPARE(logLines(*m_form).back(), QStringLiteral("Всего 2 файлов из 2"));
}

// While a run is held in the middle of a file, this thread goes on: the About window opens, the list opens
// a folder, the field takes text.
void TForm1Test::windowAnswersDuringARun() {
    writeLargeThenSmall();
    QVERIFY(QDir().mkpath(path("dest/sub")));
    m_form->Edit1->setText(path("lists/party.pls"));
    m_form->DirectoryListBox->setDirectory(QFile::encodeName(path("dest")));
    TForm2 about;
    Form2 = &about;
    const auto clear = qScopeGuard([] { Form2 = nullptr; });
    {
        RunHold inFile(*m_form, [](const carrytune::RunProgress& p) { return p.fileSize > 0; });
        QTest::mouseClick(m_form->Button2, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(inFile.reached(), 30000);
        QTest::mouseClick(m_form->Button3, Qt::LeftButton);
        QTRY_VERIFY(about.isVisible());
        QTRY_VERIFY(about.isActiveWindow());
        QTest::keyClick(&about, Qt::Key_Escape);
        QVERIFY(!about.isVisible());
        m_form->DirectoryListBox->setDirectory(QFile::encodeName(path("dest/sub")));
        QTest::keyClicks(m_form->Edit1, QStringLiteral("x"));
        QVERIFY(m_form->running());
    }
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->running(), 30000);
    QVERIFY(m_form->Edit1->text().endsWith(QLatin1Char('x')));
    QCOMPARE(filesIn(path("dest")), QStringList({"large.flac", "small.mp3"})); // where the run started
    QCOMPARE(filesIn(path("dest/sub")), QStringList());
}

// The run's first wait for the device, held in the seam until the test lets it go on.
struct DeviceWaitGate {
    static inline QSemaphore entered{0};
    static inline QSemaphore open{0};
    static inline std::atomic<int> waits = 0;

    static int syncFileRange(int fd, off_t offset, off_t length, unsigned flags) {
        if ((flags & SYNC_FILE_RANGE_WAIT_AFTER) != 0 && waits++ == 0) {
            entered.release();
            open.tryAcquire(1, 60000);
        }
        return carrytune::sys::realTable().syncFileRange(fd, offset, length, flags);
    }
};

void TForm1Test::waitingForTheDeviceIsShown_data() {
    QTest::addColumn<bool>("stop");
    QTest::newRow("the wait ends") << false;
    QTest::newRow("Esc during the final flush") << true;
}

// While the run waits for the device (here its final flush, held in its first wait), the bar's tool tip says
// so; Esc then ends the flush once the held copies have their names, the copies whole, and the log says the
// run stopped while writing.
void TForm1Test::waitingForTheDeviceIsShown() {
    QFETCH(bool, stop);
    const QByteArray large = writeLargeThenSmall(); // under the first bound: waited for at the end
    QVERIFY(QDir().mkpath(path("dest")));
    struct statfs fs {};
    QCOMPARE(::statfs(QFile::encodeName(path("dest")).constData(), &fs), 0);
    if (fs.f_type == 0x01021994) {
        QSKIP("the temporary folder is on a tmpfs, which has no device to wait for");
    }
    m_form->Edit1->setText(path("lists/party.pls"));
    m_form->DirectoryListBox->setDirectory(QFile::encodeName(path("dest")));
    const QString copying = m_form->RunProgress->toolTip();
    carrytune::test::SysCallSeam seam;
    DeviceWaitGate::entered.acquire(DeviceWaitGate::entered.available());
    DeviceWaitGate::open.acquire(DeviceWaitGate::open.available());
    DeviceWaitGate::waits = 0;
    seam.calls().syncFileRange = &DeviceWaitGate::syncFileRange;
    const auto letGo = qScopeGuard([this] {
        DeviceWaitGate::open.release();
        QTRY_VERIFY_WITH_TIMEOUT(!m_form->running(), 60000);
    });

    QTest::mouseClick(m_form->Button2, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(DeviceWaitGate::entered.available() > 0 || !m_form->running(), 30000);
    if (DeviceWaitGate::entered.available() == 0) {
        QSKIP("the file system cloned the file: nothing to wait for");
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_form->RunProgress->toolTip(),
                              QStringLiteral("Writing to the device\u2026; Esc stops the run"), 10000);
    QCOMPARE(m_form->RunProgress->value(), m_form->RunProgress->maximum());
    if (stop) {
        QTest::keyClick(m_form->Log, Qt::Key_Escape);
    }
    DeviceWaitGate::open.release();
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->running(), 30000);

    QStringList expected{QStringLiteral("Всего 2 файлов из 2")};
    if (stop) {
        expected << QStringLiteral(
            "Stopped while the copies were written to the device: they are complete, but "
            "eject the device before unplugging it.");
        // The held copies' data is still waited for, step by step (what is held is within the bound), so
        // that they get their names whole; the names' settle and the rest are left to the system.
        QCOMPARE(DeviceWaitGate::waits.load(), 3);
    } else {
        QVERIFY(DeviceWaitGate::waits.load() > 1);
    }
    QCOMPARE(logLines(*m_form), expected);
    QCOMPARE(readFile(path("dest/large.flac")), large);
    QCOMPARE(readFile(path("dest/small.mp3")), QByteArray("small"));
    QCOMPARE(m_form->RunProgress->toolTip(), copying);
}

void TForm1Test::eventsOfARun(const QString& destination, const QString& dialogFolder, int count,
                              QEvent::Type type, int* events) {
    QStringList entries;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("music/%1 %2.mp3").arg(QFileInfo(destination).fileName()).arg(i);
        writeFile(path(name), QByteArray::number(i));
        entries << path(name);
    }
    writeFile(path("lists/party.pls"), playlistText(QStringLiteral("pls"), entries));
    if (!dialogFolder.isEmpty()) {
        m_form->Edit1->setText(dialogFolder + QStringLiteral("/any.pls"));
        QTimer::singleShot(0, m_form.get(), [this] { m_form->OpenDialog->reject(); });
        QTest::mouseClick(m_form->Button1, Qt::LeftButton);
    }
    m_form->Edit1->setText(path("lists/party.pls"));
    m_form->DirectoryListBox->setDirectory(QFile::encodeName(destination));
    EventCounter counter;
    QTest::mouseClick(m_form->Button2, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->running(), 60000);
    *events = counter.count(type);
}

// The copies into the folder the dialog showed last cost this thread no more than elsewhere: no watcher of
// that folder is left to tell it about each new file. Counted in the queued calls a watcher makes, not in
// time.
void TForm1Test::runIntoTheDialogsLastFolderCostsNoMoreThanElsewhere() {
    QVERIFY(QDir().mkpath(path("elsewhere")));
    QVERIFY(QDir().mkpath(path("dialogs")));
    int elsewhere = -1;
    int inDialogsFolder = -1;
    eventsOfARun(path("elsewhere"), QString(), 500, QEvent::MetaCall, &elsewhere);
    eventsOfARun(path("dialogs"), path("dialogs"), 500, QEvent::MetaCall, &inDialogsFolder);
    qInfo("queued calls during a run: %d elsewhere, %d in the dialog's last folder", elsewhere,
          inDialogsFolder);
    QCOMPARE(filesIn(path("dialogs")).size(), 500);
    // A watcher sends a queued call for each batch of changes it saw; the window's own few may vary by one
    // or two between runs.
    QVERIFY2(inDialogsFolder <= elsewhere + 2,
             qPrintable(QStringLiteral("%1 queued calls against %2").arg(inDialogsFolder).arg(elsewhere)));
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

// A mount whose statfs does not answer (a stale share, a hung FUSE helper) neither keeps the window from
// opening nor freezes it: the drive list shows it as not answering while its statfs still waits.
void TForm1Test::aVolumeThatDoesNotAnswerHoldsNothingUp() {
    auto hung = carrytune::test::TestMount::sleepyStatfs(20);
    if (!hung.available()) {
        QSKIP(hung.why().c_str());
    }
    const auto log = [&hung] { return readFile(QString::fromStdString(hung.statfsLog())); };
    m_form.reset();
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TDriveComboBox* drives = form.DriveComboBox1;
    const int index = drives->findData(QByteArray::fromStdString(hung.path()));
    QVERIFY2(index >= 0, "the hung mount is not listed");
    QTRY_VERIFY_WITH_TIMEOUT(drives->itemText(index).contains(QStringLiteral("not answering")), 10000);
    QVERIFY2(log().contains("asked") && !log().contains("answered"), log().constData());
    // Opening the list asks again, and still answers at once.
    drives->showPopup();
    QTRY_VERIFY(drives->view()->isVisible());
    drives->hidePopup();
    QTRY_VERIFY_WITH_TIMEOUT(drives->itemText(drives->findData(QByteArray::fromStdString(hung.path())))
                                 .contains(QStringLiteral("not answering")),
                             10000);
    QVERIFY2(!log().contains("answered"), log().constData());
    // Other volumes tell their size.
    QTRY_VERIFY_WITH_TIMEOUT(
        drives->itemText(drives->findData(QByteArray("/"))).contains(QStringLiteral("free")), 10000);
}

// A volume slower than the time limit (a disk spinning up, a machine under load) is shown not answering, and
// its size once it answers, without the list being opened again.
void TForm1Test::aVolumeThatAnswersLateShowsItsSizeWhenItDoes() {
    auto slow = carrytune::test::TestMount::sleepyStatfs(3);
    if (!slow.available()) {
        QSKIP(slow.why().c_str());
    }
    m_form.reset();
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TDriveComboBox* drives = form.DriveComboBox1;
    const auto text = [&] {
        return drives->itemText(drives->findData(QByteArray::fromStdString(slow.path())));
    };
    QTRY_VERIFY_WITH_TIMEOUT(text().contains(QStringLiteral("not answering")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(text().contains(QStringLiteral("free")), 10000);
}

// A stick unmounted during a run ("umount -l"): the run stops and says so, and the empty folder it was
// mounted on is then refused as a destination instead of being filled on the system's disk.
void TForm1Test::anUnmountedDestinationStopsTheRunAndIsThenRefused() {
    auto stick = carrytune::test::TestMount::tmpfs(16 << 20);
    if (!stick.available()) {
        QSKIP(stick.why().c_str());
    }
    writeLargeThenSmall();
    m_form->Edit1->setText(path("lists/party.pls"));
    // The drive list offers the stick, as it does a USB stick (a tmpfs is no volume of its own).
    const std::string mountPoint = stick.path();
    m_form->DriveComboBox1->setVolumeSource([mountPoint] {
        auto volumes = systemVolumes();
        volumes.push_back({mountPoint, "STICK", "vfat"});
        return volumes;
    });
    m_form->DirectoryListBox->setDirectory(QByteArray::fromStdString(mountPoint));
    int detached = -1;
    {
        RunHold inFile(*m_form, [](const carrytune::RunProgress& p) { return p.fileSize > 0; });
        QTest::mouseClick(m_form->Button2, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(inFile.reached(), 30000);
        detached = ::umount2(mountPoint.c_str(), MNT_DETACH);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->running(), 30000);
    QCOMPARE(detached, 0);
    const QStringList lines = logLines(*m_form);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.front().startsWith(QStringLiteral("Всего ")));
    QCOMPARE(lines.back(), QStringLiteral("Stopped: the destination is no longer mounted"));

    QTest::mouseClick(m_form->Button2, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->running(), 30000);
    QCOMPARE(
        logLines(*m_form),
        QStringList({QStringLiteral("destination is no longer mounted: %1 is the empty folder a volume was "
                                    "mounted on; plug the volume in again or choose another folder")
                         .arg(QString::fromStdString(mountPoint))}));
    QCOMPARE(filesIn(QString::fromStdString(mountPoint)), QStringList());
}

// Files of the entries' names that are other files are reported and left alone, and a second run over the
// same destination says what the first said.
void TForm1Test::aRerunReportsWhatTheFirstRunReported() {
    QStringList entries;
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) {
        writeFile(path(QStringLiteral("music/") + QLatin1String(name)), QByteArray("music ") + name);
        entries << path(QStringLiteral("music/") + QLatin1String(name));
    }
    writeFile(path("lists/party.pls"), playlistText(QStringLiteral("pls"), entries));
    writeFile(path("dest/b.mp3"), "someone else's b.mp3");
    m_form->Edit1->setText(path("lists/party.pls"));
    m_form->DirectoryListBox->setDirectory(QFile::encodeName(path("dest")));
    const QStringList expected{"Err: " + path("music/b.mp3") +
                                   " (a different file of this name is in the destination)",
                               QStringLiteral("Всего 2 файлов из 3")};
    for (int run = 0; run < 2; ++run) {
        QTest::mouseClick(m_form->Button2, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!m_form->running(), 30000);
        QCOMPARE(logLines(*m_form), expected);
    }
    QCOMPARE(readFile(path("dest/b.mp3")), QByteArray("someone else's b.mp3"));
}

// "~/x.pls" in the field is the home folder's x.pls, as a shell would read it.
void TForm1Test::aLeadingTildeIsTheHomeFolder() {
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(path("home")));
    const auto restore = qScopeGuard([home] { qputenv("HOME", home); });
    writeFile(path("home/music/a.mp3"), "a");
    writeFile(path("home/x.pls"), playlistText(QStringLiteral("pls"), {QStringLiteral("music/a.mp3")}));
    QVERIFY(QDir().mkpath(path("dest")));
    m_form->Edit1->setText(QStringLiteral("~/x.pls"));
    m_form->DirectoryListBox->setDirectory(QFile::encodeName(path("dest")));
    QTest::mouseClick(m_form->Button2, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->running(), 30000);
    QCOMPARE(logLines(*m_form), QStringList({QStringLiteral("Всего 1 файлов из 1")}));
    QCOMPARE(filesIn(path("dest")), QStringList({"a.mp3"}));
}

void TForm1Test::theListShowsNewFolders_data() {
    QTest::addColumn<QString>("when");
    QTest::newRow("F5") << "F5";
    QTest::newRow("the window becomes active again") << "activation";
    QTest::newRow("after a run") << "run";
}

// A folder made after the list was drawn appears on F5, when the window becomes active again, and after a
// run; the highlight stays on its folder.
void TForm1Test::theListShowsNewFolders() {
    QFETCH(QString, when);
    QVERIFY(QDir().mkpath(path("dest/old")));
    TDirectoryListBox* list = m_form->DirectoryListBox;
    list->setDirectory(QFile::encodeName(path("dest")));
    list->setCurrentItem(itemFor(*list, path("dest/old")));
    QVERIFY(QDir().mkpath(path("dest/new")));
    QCOMPARE(itemFor(*list, path("dest/new")), nullptr);
    if (when == QLatin1String("F5")) {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_F5);
    } else if (when == QLatin1String("activation")) {
        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_VERIFY(other.isActiveWindow());
        m_form->activateWindow();
        QTRY_VERIFY(m_form->isActiveWindow());
    } else {
        writeFile(path("music/a.mp3"), "a");
        writeFile(path("lists/party.pls"), playlistText(QStringLiteral("pls"), {path("music/a.mp3")}));
        m_form->Edit1->setText(path("lists/party.pls"));
        QTest::mouseClick(m_form->Button2, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!m_form->running(), 30000);
        QCOMPARE(filesIn(path("dest/old")), QStringList({"a.mp3"}));
    }
    QVERIFY(itemFor(*list, path("dest/new")) != nullptr);
    QCOMPARE(list->highlighted(), QFile::encodeName(path("dest/old")));
}

// A click on empty space below the folders leaves the highlight where it was, on the destination.
void TForm1Test::aClickOnEmptySpaceKeepsTheDestinationHighlighted() {
    QVERIFY(QDir().mkpath(path("dest/sub")));
    TDirectoryListBox* list = m_form->DirectoryListBox;
    list->setDirectory(QFile::encodeName(path("dest")));
    QListWidgetItem* sub = itemFor(*list, path("dest/sub"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(sub).center());
    const QPoint below(list->viewport()->width() / 2, list->viewport()->height() - 3);
    QCOMPARE(list->itemAt(below), nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below);
    QCOMPARE(list->highlighted(), QFile::encodeName(path("dest/sub")));
    QVERIFY(sub->isSelected());
    QVERIFY(m_form->DestinationPath->toolTip().endsWith(path("dest/sub")));
}

// A path too wide for the label keeps its start and its end, the folder's name, with the middle left out;
// the tool tip holds it whole.
void TForm1Test::aLongDestinationIsShownWithItsMiddleElided() {
    const QString deep = path(QStringLiteral("a-rather-long-folder-name/").repeated(8) + QStringLiteral("Party"));
    QVERIFY(QDir().mkpath(deep));
    m_form->DirectoryListBox->setDirectory(QFile::encodeName(deep));
    const QString shown = m_form->DestinationPath->text();
    QVERIFY2(shown != deep && shown.contains(QChar(0x2026)), qPrintable(shown));
    QVERIFY2(shownElided(*m_form->DestinationPath, deep), qPrintable(shown));
    QVERIFY2(shown.endsWith(QStringLiteral("/Party")), qPrintable(shown));
    QCOMPARE(m_form->DestinationPath->toolTip(), QStringLiteral("Start! copies into ") + deep);
}

// Typing a name no folder has leaves the highlight, and the path shown, on the destination Start! uses.
void TForm1Test::aTypeAheadMissLeavesTheDestinationShown() {
    QVERIFY(QDir().mkpath(path("dest/Music")));
    QVERIFY(QDir().mkpath(path("dest/Podcasts")));
    TDirectoryListBox* list = m_form->DirectoryListBox;
    list->setDirectory(QFile::encodeName(path("dest")));
    list->setFocus();
    QTest::keyClicks(list, QStringLiteral("Mu"));
    QCOMPARE(list->highlighted(), QFile::encodeName(path("dest/Music")));
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClicks(list, QStringLiteral("Pdc")); // a miss: no folder starts so
    const QString destination = QFile::decodeName(list->highlighted());
    QVERIFY(list->currentItem()->isSelected());
    QCOMPARE(m_form->DestinationPath->toolTip(), QStringLiteral("Start! copies into ") + destination);
    QVERIFY(m_form->DestinationPath->text().endsWith(QFileInfo(destination).fileName()));
}

void TForm1Test::newFolderIsMadeInTheHighlightedFolder() {
    QVERIFY(QDir().mkpath(path("dest/sub")));
    TDirectoryListBox* list = m_form->DirectoryListBox;
    list->setDirectory(QFile::encodeName(path("dest")));
    list->setCurrentItem(itemFor(*list, path("dest/sub")));
    QString why;
    QVERIFY(list->makeFolder(QStringLiteral("Новая"), &why));
    QVERIFY(QFileInfo(path("dest/sub/Новая")).isDir());
    QCOMPARE(list->directory(), QFile::encodeName(path("dest/sub")));
    QCOMPARE(list->highlighted(), QFile::encodeName(path("dest/sub/Новая")));
    list->setCurrentItem(itemFor(*list, path("dest/sub")));
    QVERIFY(!list->makeFolder(QStringLiteral("Новая"), &why)); // never over what is there
    QCOMPARE(why, QStringLiteral("File exists"));
    QVERIFY(!list->makeFolder(QStringLiteral("a/b"), &why));

    // Ctrl+Shift+N asks for the name.
    QTimer::singleShot(0, m_form.get(), [] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (dialog != nullptr) {
            dialog->setTextValue(QStringLiteral("Keyed"));
            dialog->accept();
        }
    });
    list->setFocus();
    QTest::keyClick(list, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(QFileInfo(path("dest/sub/Keyed")).isDir());
}

// At its defined position the window's frame, title bar included, must lie inside the screen's available
// area; where it would not, the window is moved inside. Run on small screens too (tests/gui/CMakeLists.txt).
void TForm1Test::theFrameStaysOnTheScreen() {
    const QRect available = m_form->screen()->availableGeometry();
    QTRY_VERIFY2(available.contains(m_form->frameGeometry()),
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4 on %5x%6")
                                .arg(m_form->frameGeometry().x())
                                .arg(m_form->frameGeometry().y())
                                .arg(m_form->frameGeometry().width())
                                .arg(m_form->frameGeometry().height())
                                .arg(available.width())
                                .arg(available.height())));
    if (available.contains(QRect(QPoint(224, 207), m_form->frameGeometry().size()))) {
        QCOMPARE(m_form->pos(), QPoint(224, 207)); // kept where it fits
    }
}

// During a run the window tells the file under way of all; the stop button shows only then.
void TForm1Test::progressTellsTheFileAndThePace() {
    writeLargeThenSmall();
    QVERIFY(QDir().mkpath(path("dest")));
    m_form->Edit1->setText(path("lists/party.pls"));
    m_form->DirectoryListBox->setDirectory(QFile::encodeName(path("dest")));
    RunView during;
    QString status;
    bool stopShown = false;
    clickStart(*m_form, &during, [&] {
        QTRY_VERIFY(m_form->RunStatus->text().startsWith(QStringLiteral("file 1 of 2")));
        status = m_form->RunStatus->text();
        stopShown = m_form->Button4->isVisible();
    });
    QVERIFY2(status.startsWith(QStringLiteral("file 1 of 2")), qPrintable(status));
    QVERIFY(stopShown);
    QVERIFY(!m_form->Button4->isVisible());
    QVERIFY(m_form->OpenDestination->isVisible());
}

// Several playlists in the field run one after the other into the one destination, each its own block.
void TForm1Test::severalPlaylistsRunOneAfterAnother() {
    writeFile(path("music/a.mp3"), "a");
    writeFile(path("music/b.mp3"), "b");
    writeFile(path("lists/one.pls"), playlistText(QStringLiteral("pls"), {path("music/a.mp3")}));
    writeFile(path("lists/two.wpl"),
              playlistText(QStringLiteral("wpl"), {path("music/b.mp3"), path("music/no.mp3")}));
    QVERIFY(QDir().mkpath(path("dest")));
    m_form->Edit1->setText(QStringLiteral("\"%1\" \"%2\" \"%3\"")
                               .arg(path("lists/one.pls"), path("lists/none.pls"), path("lists/two.wpl")));
    m_form->DirectoryListBox->setDirectory(QFile::encodeName(path("dest")));
    QTest::mouseClick(m_form->Button2, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->running(), 30000);
    QCOMPARE(
        logLines(*m_form),
        QStringList({QStringLiteral("Всего 1 файлов из 1"), "no such playlist: " + path("lists/none.pls"),
                     "Err: " + path("music/no.mp3"), QStringLiteral("Всего 1 файлов из 2")}));
    QCOMPARE(filesIn(path("dest")), QStringList({"a.mp3", "b.mp3"}));
}

// The last playlist and destination come back in the next session's window, and so do the settings.
void TForm1Test::placesAndSettingsAreRemembered() {
    writeFile(path("music/a.mp3"), "a");
    writeFile(path("lists/party.pls"), playlistText(QStringLiteral("pls"), {path("music/a.mp3")}));
    QVERIFY(QDir().mkpath(path("dest")));
    m_form->Edit1->setText(path("lists/party.pls"));
    m_form->DirectoryListBox->setDirectory(QFile::encodeName(path("dest")));
    QTest::mouseClick(m_form->Button2, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->running(), 30000);

    QTimer::singleShot(0, m_form.get(), [] {
        auto* dialog = qobject_cast<SettingsDialog*>(QApplication::activeModalWidget());
        if (dialog != nullptr) {
            dialog->NotifyWhenDone->setChecked(false);
            dialog->accept();
        }
    });
    QTest::mouseClick(m_form->SettingsButton, Qt::LeftButton);
    QVERIFY(!m_form->settings().notifyWhenDone);

    TForm1 next;
    QCOMPARE(next.Edit1->text(), path("lists/party.pls"));
    QCOMPARE(next.DirectoryListBox->highlighted(), QFile::encodeName(path("dest")));
    QVERIFY(!next.settings().notifyWhenDone);
    QVERIFY(next.settings().rememberPlaces);
}

bool TForm1Test::changeSettings(const std::function<void(SettingsDialog&)>& change,
                                const std::function<void(SettingsDialog&)>& refused) {
    bool shown = false;
    bool accepted = false;
    QTimer::singleShot(0, m_form.get(), [&] {
        auto* dialog = qobject_cast<SettingsDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        shown = true;
        change(*dialog);
        dialog->Buttons->button(QDialogButtonBox::Ok)->click();
        accepted = !dialog->isVisible();
        if (!accepted) {
            if (refused) {
                refused(*dialog);
            }
            dialog->reject();
        }
    });
    QTest::mouseClick(m_form->SettingsButton, Qt::LeftButton);
    return shown && accepted;
}

// The music folder and the code page chosen in the settings are what the next run reads the playlist with:
// a drive's entry is found below the music folder only, and a CP1251 playlist read as KOI8-R names other
// files.
void TForm1Test::windowsSettingsReachTheRun_data() {
    QTest::addColumn<QString>("playlist");    // below the test's folder, or absolute
    QTest::addColumn<QString>("musicFolder"); // below the test's folder; empty: none
    QTest::addColumn<QString>("codePage");    // as typed in the combo box
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QStringList>("copied");

    const QString cp1251 = QStringLiteral(CARRYTUNE_TEST_DATA "/codepages/cp1251.m3u");
    const QStringList cp1251Files{QStringLiteral("Кино - Группа крови.mp3"),
                                  QStringLiteral("Сплин - Выхода нет.mp3")};
    QStringList asKoi8; // the entries of cp1251.m3u, read in KOI8-R
    const auto koi8 = carrytune::CodePage::open("KOI8-R");
    QVERIFY(koi8);
    const QList<QByteArray> lines = readFile(cp1251).split('\n');
    QCOMPARE(lines.size(), 6); // #EXTM3U, then #EXTINF and the entry twice, and the end
    for (const int entry : {2, 4}) {
        const QByteArray bytes = lines[entry].chopped(1); // without its \r
        const auto text = koi8->toUtf8(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        QVERIFY(text);
        asKoi8 << "Err: " + QString::fromStdString(*text);
    }

    QTest::newRow("drive entry without a music folder")
        << "Home/list.m3u"
        << ""
        << "Automatic"
        << QStringList({QStringLiteral("Err: E:\\Muzika\\song.mp3"), QStringLiteral("Всего 0 файлов из 1")})
        << QStringList();
    QTest::newRow("drive entry below the music folder")
        << "Home/list.m3u"
        << "E"
        << "Automatic" << QStringList({QStringLiteral("Всего 1 файлов из 1")}) << QStringList({"song.mp3"});
    QTest::newRow("CP1251 found from the text")
        << cp1251 << ""
        << "Automatic" << QStringList({QStringLiteral("Всего 2 файлов из 2")}) << cp1251Files;
    QTest::newRow("CP1251 typed in small letters")
        << cp1251 << ""
        << "cp1251" << QStringList({QStringLiteral("Всего 2 файлов из 2")}) << cp1251Files;
    QTest::newRow("CP1251 read as KOI8-R")
        << cp1251 << ""
        << "KOI8-R" << (asKoi8 << QStringLiteral("Всего 0 файлов из 2")) << QStringList();
}

void TForm1Test::windowsSettingsReachTheRun() {
    QFETCH(QString, playlist);
    QFETCH(QString, musicFolder);
    QFETCH(QString, codePage);
    QFETCH(QStringList, log);
    QFETCH(QStringList, copied);
    writeFile(path("E/Muzika/song.mp3"), "song");
    writeFile(path("Home/list.m3u"), "E:\\Muzika\\song.mp3\r\n");
    QVERIFY(QDir().mkpath(path("dest")));

    QVERIFY(changeSettings([&](SettingsDialog& dialog) {
        dialog.MusicFolder->setText(musicFolder.isEmpty() ? QString() : path(musicFolder));
        dialog.CodePage->setCurrentText(codePage);
    }));
    m_form->Edit1->setText(QDir::isAbsolutePath(playlist) ? playlist : path(playlist));
    m_form->DirectoryListBox->setDirectory(QFile::encodeName(path("dest")));
    QTest::mouseClick(m_form->Button2, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->running(), 30000);
    QCOMPARE(logLines(*m_form), log);
    QCOMPARE(filesIn(path("dest")), copied);
}

// The music folder and the code page come back in the next session's window and its dialog; set back to none
// and "Automatic", they stay so.
void TForm1Test::windowsSettingsSurviveARestart() {
    struct Step {
        QString musicFolder;
        QString codePage; // as typed
        QString kept;     // as kept
        QString shown;    // in the next dialog
    };
    for (const Step& step :
         {Step{path("E"), "KOI8-R", "KOI8-R", "KOI8-R"},
          Step{path("Windows drive/F"), "cp866", "cp866", "cp866"}, Step{{}, "Automatic", {}, "Automatic"}}) {
        QVERIFY(changeSettings([&](SettingsDialog& dialog) {
            dialog.MusicFolder->setText(step.musicFolder);
            dialog.CodePage->setCurrentText(step.codePage);
        }));
        TForm1 next;
        QCOMPARE(next.settings().musicFolder, step.musicFolder);
        QCOMPARE(next.settings().codePage, step.kept);
        const carrytune::RunOptions run = next.settings().runOptions();
        QCOMPARE(QFile::decodeName(QByteArray::fromStdString(run.musicFolder)), step.musicFolder);
        QCOMPARE(QString::fromStdString(run.codePage), step.kept);
        SettingsDialog dialog;
        dialog.showSettings(next.settings());
        QCOMPARE(dialog.MusicFolder->text(), step.musicFolder);
        QCOMPARE(dialog.CodePage->currentText(), step.shown);
    }
}

// OK takes a code page the core reads, in any case, and "Automatic" or nothing for none; it refuses any other
// name, saying why under the combo box, and the settings keep what they had.
void TForm1Test::codePageIsCheckedAtAccept_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");    // when taken
    QTest::addColumn<QString>("problem"); // empty when taken
    QTest::newRow("Automatic") << "Automatic"
                               << ""
                               << "";
    QTest::newRow("automatic in small letters") << "automatic"
                                                << ""
                                                << "";
    QTest::newRow("nothing") << ""
                             << ""
                             << "";
    QTest::newRow("listed") << "CP1252"
                            << "CP1252"
                            << "";
    QTest::newRow("typed with spaces") << "  koi8-r "
                                       << "koi8-r"
                                       << "";
    QTest::newRow("an iconv name") << "WINDOWS-1250"
                                   << "WINDOWS-1250"
                                   << "";
    QTest::newRow("UTF-8 by another name") << "utf8"
                                           << "utf8"
                                           << "";
    QTest::newRow("unknown") << "CP9999"
                             << ""
                             << "Unknown code page: CP9999";
    QTest::newRow("not keeping ASCII") << "UTF-16"
                                       << ""
                                       << "Code page not read (it does not keep ASCII as it is): UTF-16";
}

void TForm1Test::codePageIsCheckedAtAccept() {
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, problem);
    m_form->settings().codePage = QStringLiteral("CP866");
    QString shownProblem;
    bool hiddenBefore = false;
    bool focused = false;
    bool hiddenOnceChanged = false;
    const bool accepted = changeSettings(
        [&](SettingsDialog& dialog) {
            hiddenBefore = dialog.CodePageProblem->isHidden();
            dialog.CodePage->lineEdit()->clear();
            QTest::keyClicks(dialog.CodePage->lineEdit(), typed);
        },
        [&](SettingsDialog& dialog) {
            shownProblem = dialog.CodePageProblem->isVisible() ? dialog.CodePageProblem->text() : QString();
            focused = dialog.focusWidget() == dialog.CodePage ||
                      dialog.focusWidget() == dialog.CodePage->lineEdit();
            // Once the name is changed the message goes.
            QTest::keyClick(dialog.CodePage->lineEdit(), Qt::Key_Backspace);
            hiddenOnceChanged = dialog.CodePageProblem->isHidden();
        });
    QVERIFY(hiddenBefore);
    QCOMPARE(accepted, problem.isEmpty());
    QCOMPARE(shownProblem, problem);
    QCOMPARE(m_form->settings().codePage, problem.isEmpty() ? kept : QStringLiteral("CP866"));
    if (!problem.isEmpty()) {
        QVERIFY(focused);
        QVERIFY(hiddenOnceChanged);
        QCOMPARE(WindowSettings::load().codePage, QString());
    }
}

// The two fields have their mnemonics, Tab goes through them in order, and "Browse…" chooses the music
// folder.
void TForm1Test::windowsSettingsAreKeyboardReachable() {
    QVERIFY(QDir().mkpath(path("E")));
    SettingsDialog dialog(m_form.get());
    dialog.showSettings(m_form->settings());
    dialog.setModal(true);
    dialog.show();
    dialog.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&dialog));

    const auto focusedName = [&dialog] { // the combo box's own line edit has the focus for it
        const QWidget* focused = QApplication::focusWidget();
        return focused == nullptr
                   ? QString()
                   : (focused->parentWidget() == dialog.CodePage ? dialog.CodePage : focused)->objectName();
    };
    // The fields' labels carry their mnemonics, and no two captions of the dialog share a letter.
    QCOMPARE(dialog.MusicFolderLabel->buddy(), dialog.MusicFolder);
    QCOMPARE(dialog.CodePageLabel->buddy(), dialog.CodePage);
    QString letters;
    for (const QString& caption :
         {dialog.RememberPlaces->text(), dialog.NotifyWhenDone->text(), dialog.MusicFolderLabel->text(),
          dialog.MusicFolderBrowse->text(), dialog.CodePageLabel->text()}) {
        const qsizetype at = caption.indexOf(QLatin1Char('&'));
        QVERIFY2(at >= 0 && at + 1 < caption.size(), qPrintable(caption));
        const QChar letter = caption[at + 1].toLower();
        QVERIFY2(!letters.contains(letter), qPrintable(caption));
        letters += letter;
    }
    dialog.RememberPlaces->setFocus();
    QTest::keyClick(&dialog, Qt::Key_M, Qt::AltModifier);
    QTRY_COMPARE(focusedName(), QStringLiteral("MusicFolder"));
    QTest::keyClick(&dialog, Qt::Key_C, Qt::AltModifier);
    QTRY_COMPARE(focusedName(), QStringLiteral("CodePage"));

    dialog.RememberPlaces->setFocus();
    QStringList chain{QApplication::focusWidget()->objectName()};
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        chain << focusedName();
    }
    QCOMPARE(chain, QStringList({"RememberPlaces", "NotifyWhenDone", "MusicFolder", "MusicFolderBrowse",
                                 "CodePage"}));

    QString title;
    QTimer chooser;
    connect(&chooser, &QTimer::timeout, [&] {
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (files == nullptr) {
            return;
        }
        title = files->windowTitle();
        // A folder dialog with no name typed chooses the folder it shows. (selectFile() would show E's parent
        // and type "E" only while its name field lacks the focus: a race.)
        files->setDirectory(path("E"));
        if (files->selectedFiles() != QStringList{path("E")}) {
            return;
        }
        chooser.stop();
        static_cast<QDialog*>(files)->accept();
    });
    chooser.start(10);
    QTest::keyClick(dialog.MusicFolderBrowse, Qt::Key_Space);
    QTRY_COMPARE(dialog.MusicFolder->text(), path("E"));
    QCOMPARE(title, QStringLiteral("Music folder"));
}

void TForm1Test::saveLogWritesWhatTheLogShows() {
    m_form->Log->setPlainText(QStringLiteral("Err: Кино.mp3\nВсего 0 файлов из 1"));
    QVERIFY(m_form->saveLog(path("log.txt")));
    QCOMPARE(readFile(path("log.txt")), QStringLiteral("Err: Кино.mp3\nВсего 0 файлов из 1\n").toUtf8());
    QVERIFY(!m_form->saveLog(path("no-such-folder/log.txt")));

    // The log's context menu offers it.
    QStringList actions;
    QTimer::singleShot(0, m_form.get(), [&] {
        if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (const QAction* action : popup->actions()) {
                actions << action->text();
            }
            popup->close();
        }
    });
    emit m_form->Log->customContextMenuRequested(QPoint(10, 10));
    QTRY_VERIFY(!actions.isEmpty());
    QVERIFY2(actions.contains(QStringLiteral("Save log…")), qPrintable(actions.join(QLatin1Char('|'))));
}

// A run that ends while another window is active is told by a notification on the session bus, whose "Open
// destination" opens the folder. A private bus with a stand-in notification service takes the call.
void TForm1Test::theEndOfARunInTheBackgroundIsNotified() {
    if (!m_bus.started()) {
        QSKIP(qPrintable(m_bus.why()));
    }
    FakeNotifications service;
    QDBusConnection busForService = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("service"));
    QVERIFY(busForService.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                         QDBusConnection::ExportAllSlots));
    QVERIFY(busForService.registerService(QStringLiteral("org.freedesktop.Notifications")));
    const auto unregister = qScopeGuard([&busForService] {
        busForService.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
    });
    UrlCatcher opened;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    const auto noHandler = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); });

    writeFile(path("music/a.mp3"), "a");
    writeFile(path("lists/party.pls"), playlistText(QStringLiteral("pls"), {path("music/a.mp3")}));
    QVERIFY(QDir().mkpath(path("dest")));
    m_form->Edit1->setText(path("lists/party.pls"));
    m_form->DirectoryListBox->setDirectory(QFile::encodeName(path("dest")));
    QWidget other;
    {
        RunHold hold(*m_form, [](const carrytune::RunProgress&) { return true; });
        QTest::mouseClick(m_form->Button2, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(hold.reached(), 30000);
        other.show();
        other.activateWindow();
        QTRY_VERIFY(other.isActiveWindow());
    }
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->running(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(service.summaries.size(), 1, 10000);
    QVERIFY(service.bodies.front().contains(QStringLiteral("Всего 1 файлов из 1")));
    QVERIFY(service.actions.front().contains(QStringLiteral("Open destination")));

    service.invoke(busForService, QStringLiteral("open-destination"));
    QTRY_COMPARE_WITH_TIMEOUT(opened.urls.size(), 1, 10000);
    QCOMPARE(opened.urls.front(), QUrl::fromLocalFile(path("dest")));

    // Ended while the window is active: no notification.
    m_form->activateWindow();
    QTRY_VERIFY(m_form->isActiveWindow());
    QTest::mouseClick(m_form->Button2, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->running(), 30000);
    QTest::qWait(200);
    QCOMPARE(service.summaries.size(), 1);
}

void TForm1Test::openDestinationOpensTheLastRunsFolder() {
    UrlCatcher opened;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    const auto noHandler = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); });
    writeFile(path("music/a.mp3"), "a");
    writeFile(path("lists/party.pls"), playlistText(QStringLiteral("pls"), {path("music/a.mp3")}));
    QVERIFY(QDir().mkpath(path("dest/next")));
    m_form->Edit1->setText(path("lists/party.pls"));
    m_form->DirectoryListBox->setDirectory(QFile::encodeName(path("dest")));
    QVERIFY(!m_form->OpenDestination->isVisible());
    QTest::mouseClick(m_form->Button2, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->running(), 30000);
    QVERIFY(m_form->OpenDestination->isVisible());
    m_form->DirectoryListBox->setDirectory(QFile::encodeName(path("dest/next"))); // the next run's
    QTest::mouseClick(m_form->OpenDestination, Qt::LeftButton);
    QCOMPARE(opened.urls, QList<QUrl>({QUrl::fromLocalFile(path("dest"))}));
}

void TForm1Test::mnemonicsReachTheirControls_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("focused");
    QTest::newRow("Alt+P: the playlist field") << int(Qt::Key_P) << "Edit1";
    QTest::newRow("Alt+D: the destination list") << int(Qt::Key_D) << "DirectoryListBox";
}

void TForm1Test::mnemonicsReachTheirControls() {
    QFETCH(int, key);
    QFETCH(QString, focused);
    m_form->Button2->setFocus();
    QTest::keyClick(m_form.get(), Qt::Key(key), Qt::AltModifier);
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), focused);

    // Alt+S starts, Alt+I opens the settings (a mnemonic clicks its button a moment later).
    QSignalSpy starts(m_form->Button2, &QPushButton::clicked);
    QTest::keyClick(m_form.get(), Qt::Key_S, Qt::AltModifier);
    QTRY_COMPARE(starts.count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->running(), 30000);
    bool settingsShown = false;
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&settingsShown] {
        if (auto* dialog = qobject_cast<SettingsDialog*>(QApplication::activeModalWidget())) {
            settingsShown = true;
            dialog->reject();
        }
    });
    closer.start(10);
    QTest::keyClick(m_form.get(), Qt::Key_I, Qt::AltModifier);
    QTRY_VERIFY(settingsShown);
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
    RunView during;
    clickStart(*m_form, &during, [&] { running = m_form->grab().toImage(); });
    QCOMPARE(logLines(*m_form).size(), 2);
    QVERIFY(running.save(QStringLiteral(CARRYTUNE_SCREENSHOTS "/main-running.png")));
    const QString file = QStringLiteral(CARRYTUNE_SCREENSHOTS "/main.png");
    QVERIFY(m_form->grab().save(file));
    qInfo("saved %s", qPrintable(file));
}

QTEST_MAIN(TForm1Test)
#include "tform1_test.moc"
