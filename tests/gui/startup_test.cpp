// Start-up of the window program: its command line, read in process and answered by the real program, the
// windows it opens with a playlist from "Open with", and the application's name and icon.

#include "startup.h"
#include "tform1.h"
#include "tform2.h"

#include <QDir>
#include <QIcon>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using Action = StartupRequest::Action;
// The test tables keep their cells as QVariants; this lets the enum be a column type for addColumn
// and QFETCH.
Q_DECLARE_METATYPE(StartupRequest::Action)

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test pairs a slot with its table by name: the slot with the suffix _data runs first, then
    // the test runs once for each row. Renaming one means renaming the other.
    void readsTheCommandLine_data();
    void readsTheCommandLine();
    void realProgramAnswers_data();
    void realProgramAnswers();
    void openWithPutsThePlaylistInEdit1();
    void windowsWithoutAPlaylist();
    void applicationHasItsNameAndIcon();
};

// The window remembers the last playlist; what the user (or a benchmark) left there must not show here.
void StartupTest::initTestCase() {
    // Must stay ahead of the first QSettings object, which may fix its folder on first use. Test
    // mode covers this process only; the program started in realProgramAnswers gets a
    // configuration folder through its environment.
    QStandardPaths::setTestModeEnabled(true);
    QSettings(QStringLiteral("Carrytune"), QStringLiteral("Carrytune")).clear();
}

void StartupTest::readsTheCommandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("playlist"); // relative to the working directory unless absolute

    QTest::newRow("none") << QStringList() << Action::OpenWindow << QString();
    QTest::newRow("relative playlist")
        << QStringList{"lists/party.pls"} << Action::OpenWindow << QStringLiteral("lists/party.pls");
    QTest::newRow("absolute playlist, spaces and Cyrillic")
        << QStringList{QStringLiteral("/music/Вечеринка 1.xspf")} << Action::OpenWindow
        << QStringLiteral("/music/Вечеринка 1.xspf");
    QTest::newRow("-- before a name that starts with -")
        << QStringList{"--", "-party.m3u"} << Action::OpenWindow << QStringLiteral("-party.m3u");
    QTest::newRow("-h") << QStringList{"-h"} << Action::ShowHelp << QString();
    QTest::newRow("--help after a playlist")
        << QStringList{"a.pls", "--help"} << Action::ShowHelp << QString();
    QTest::newRow("-V") << QStringList{"-V"} << Action::ShowVersion << QString();
    QTest::newRow("--version") << QStringList{"--version"} << Action::ShowVersion << QString();
    QTest::newRow("two playlists") << QStringList{"a.pls", "b.pls"} << Action::Misuse << QString();
    // After "--" the leading dash no longer makes an option, so "-b.pls" counts as a second
    // playlist and the misuse comes from the count.
    QTest::newRow("two playlists after --")
        << QStringList{"--", "a.pls", "-b.pls"} << Action::Misuse << QString();
    QTest::newRow("unknown option") << QStringList{"--bogus"} << Action::Misuse << QString();
}

void StartupTest::readsTheCommandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(Action, action);
    QFETCH(QString, playlist);

    const StartupRequest request = readStartupArguments(arguments);

    QCOMPARE(request.action, action);
    // An empty name is kept apart because absoluteFilePath() would turn it into the working
    // directory itself. With /work as that directory, "lists/party.pls" becomes
    // "/work/lists/party.pls"; an absolute path stays as it is.
    const QString expected = playlist.isEmpty() ? QString() : QDir::current().absoluteFilePath(playlist);
    QCOMPARE(request.playlist, expected);
    // A problem text accompanies misuse and no other action.
    QCOMPARE(request.problem.isEmpty(), action != Action::Misuse);
}

void StartupTest::realProgramAnswers_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("display"); // false: no display of any kind, not even the offscreen one
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    const QString version = QStringLiteral("carrytune " CARRYTUNE_VERSION "\n");
    // Just the first line of the usage text: the output is compared by its start.
    const QString usage = QStringLiteral("Usage: carrytune [PLAYLIST]\n");
    QTest::newRow("--version needs no display")
        << QStringList{"--version"} << false << 0 << version << QString();
    QTest::newRow("-h needs no display") << QStringList{"-h"} << false << 0 << usage << QString();
    // Qt takes "-style fusion" out of the arguments while the application object is built, so
    // "fusion" must not be counted as a playlist. Building that object needs a platform, hence the
    // display.
    QTest::newRow("after Qt's own option")
        << QStringList{"-style", "fusion", "-V"} << true << 0 << version << QString();
    QTest::newRow("two playlists") << QStringList{"a.pls", "b.pls"} << true << 2 << QString()
                                   << QStringLiteral("carrytune: one playlist at most\n") + usage;
    QTest::newRow("unknown option") << QStringList{"--bogus"} << true << 2 << QString()
                                    << QStringLiteral("carrytune: unknown option --bogus\n") + usage;
}

// Runs the built program as a child process with a controlled environment, then checks its exit
// status and both output streams against the row.
void StartupTest::realProgramAnswers() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, display);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With all three gone, a program that built its application object before answering would find
    // no display, so the rows without one show that the answer comes earlier.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        environment.remove(QLatin1String(name));
    }
    QTemporaryDir runtime; // else Qt warns on standard error that XDG_RUNTIME_DIR is not set
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), runtime.path()); // no remembered places
    if (display) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(CARRYTUNE_WINDOW_PROGRAM), arguments);
    // Also false when the program could not be started at all.
    QVERIFY(program.waitForFinished(60000));

    // Checked first, since the exit code means nothing after a crash.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), status);
    const QString printed = QString::fromUtf8(program.readAllStandardOutput());
    // An empty expectation demands an empty stream, while any other text need only begin it. For
    // "-h", standard output may go on after the usage line, but standard error must hold nothing,
    // not even a Qt warning.
    QVERIFY2(out.isEmpty() ? printed.isEmpty() : printed.startsWith(out), qPrintable(printed));
    const QString complained = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(err.isEmpty() ? complained.isEmpty() : complained.startsWith(err), qPrintable(complained));
}

void StartupTest::openWithPutsThePlaylistInEdit1() {
    QTemporaryDir folder;
    // The file is never created: the field must show the path without the playlist being there to
    // read.
    const QString playlist = folder.filePath(QStringLiteral("Party Mix.m3u"));

    createWindows(playlist);

    QVERIFY(Form1 != nullptr && Form2 != nullptr);
    QCOMPARE(Form1->Edit1->text(), playlist);
    QVERIFY(Form1->isVisible());
    QVERIFY(!Form2->isVisible());
    QVERIFY(Form1->Log->toPlainText().isEmpty()); // nothing runs until "Start!"
    destroyWindows();
    // destroyWindows() must also reset the global pointers, as later tests create the windows
    // anew.
    QVERIFY(Form1 == nullptr && Form2 == nullptr);
}

void StartupTest::windowsWithoutAPlaylist() {
    createWindows(QString());

    QVERIFY(Form1 != nullptr);
    QCOMPARE(Form1->Edit1->text(), QString());
    destroyWindows();
}

// What setUpApplication() sets lasts for the whole process. Slots run in the order they are
// declared, so being last keeps it from affecting the other tests.
void StartupTest::applicationHasItsNameAndIcon() {
    setUpApplication();

    QCOMPARE(QApplication::applicationName(), QStringLiteral("Carrytune"));
    QCOMPARE(QApplication::applicationVersion(), QStringLiteral(CARRYTUNE_VERSION));
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.carrytune.Carrytune"));
    const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
    for (const int side : {16, 48, 256}) {
        // pixmap() can shrink a larger image, so its size alone would not prove that the icon
        // holds an image of this size.
        QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
        QCOMPARE(QApplication::windowIcon().pixmap(side).size(), QSize(side, side));
    }
    createWindows(QString());
    // Equal cache keys mean that the window shares the application's icon and has none of its own.
    QCOMPARE(Form1->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    destroyWindows();
}

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
