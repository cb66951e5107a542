// The main window and the room on the destination: "Check" logs what a run would do and writes nothing; a
// run whose files will not all fit asks once first, and the answer decides.

#include "formtesting.h"
#include "testmount.h"
#include "tform1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using formtesting::logLines;
using formtesting::writeFile;

// Drives the real main window through button clicks and judges it by its log and by what lands in
// the destination folder. Each test gets a fresh temporary folder and window from init(), writes
// its tracks and playlist there, and hands a destination and a button to start(), which returns
// once the run is over. Only then are the log and the folder compared.
class TForm1RoomTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { formtesting::keepSettingsApart(); }
    void init() {
        // Comes before the window is built, so that it cannot start from settings left by the
        // previous test.
        formtesting::forgetSettings();
        m_dir = std::make_unique<QTemporaryDir>();
        m_form = std::make_unique<TForm1>();
        m_form->show();
    }
    void cleanup() {
        // Also reached after a failed test, when a run may still be going; the window is destroyed
        // only once that has ended.
        QVERIFY(QTest::qWaitFor([this] { return !m_form->running(); }, 60000));
        m_form.reset();
    }

    void checkLogsWhatARunWouldDoAndWritesNothing() {
        writeFile(path("music/a.mp3"), "a");
        writeFile(path("music/list.m3u"), "a.mp3\nmissing.mp3\n");
        QVERIFY(QDir().mkpath(path("dest")));
        start(path("dest"), m_form->CheckButton);
        const QStringList lines = logLines(*m_form);
        QCOMPARE(lines.mid(0, 2), QStringList({"Would copy: a.mp3 (1 byte)", "Err: missing.mp3"}));
        QCOMPARE(lines.size(), 4);
        QVERIFY2(lines[2].startsWith("To copy: 1 file, 1 byte; "), qPrintable(lines[2]));
        QCOMPARE(lines[3], QString("Dry run: nothing was written to the destination."));
        // Hidden entries are listed too, so a leftover dot file would also fail the test.
        QCOMPARE(QDir(path("dest")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
        QVERIFY(m_form->CheckButton->isEnabled());
        QVERIFY(m_form->Button2->isEnabled());
    }

    void aShortfallIsAskedOnceAndTheAnswerDecides_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QStringList>("files");
        // Even small.mp3, which would fit, must not be copied.
        QTest::newRow("cancel") << "Cancel"
                                << QStringList{"Not started: not all files fit on the destination; nothing "
                                               "was copied."}
                                << QStringList{};
        // after.mp3 follows big.mp3 in the playlist yet is copied: a file that does not fit is
        // passed over and the run goes on.
        QTest::newRow("copy what fits")
            << "CopyWhatFits"
            << QStringList{"Err: big.mp3 (no room on the destination: needs 905.3 kB, 679.9 kB free)",
                           "Всего 2 файлов из 3"}
            << QStringList{"after.mp3", "small.mp3"};
    }
    void aShortfallIsAskedOnceAndTheAnswerDecides() {
        QFETCH(QString, button);
        QFETCH(QStringList, log);
        QFETCH(QStringList, files);
        // 1 << 20 is 1,048,576 bytes: small and big together need 1,200,000 and cannot fit, small
        // and after need 310,000 and do. The sizes in the expected log depend on this figure.
        auto stick = carrytune::test::TestMount::tmpfs(1 << 20);
        if (!stick.available()) {
            QSKIP(stick.why().c_str());
        }
        writeFile(path("music/small.mp3"), QByteArray(300'000, 's'));
        writeFile(path("music/big.mp3"), QByteArray(900'000, 'b'));
        writeFile(path("music/after.mp3"), QByteArray(10'000, 'a'));
        writeFile(path("music/list.m3u"), "small.mp3\nbig.mp3\nafter.mp3\n");
        int asked = 0;
        QTimer answer;
        // Polling starts before the click, so the question is answered even while the click is
        // blocked in the dialog's event loop. A second question would be answered too, and show up
        // as asked == 2.
        connect(&answer, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box != nullptr && box->objectName() == QLatin1String("RoomQuestion")) {
                ++asked;
                QTest::mouseClick(box->findChild<QPushButton*>(button), Qt::LeftButton);
            }
        });
        answer.start(20);
        start(QString::fromStdString(stick.path()), m_form->Button2);
        QCOMPARE(asked, 1);
        QCOMPARE(logLines(*m_form), log);
        QCOMPARE(QDir(QString::fromStdString(stick.path())).entryList(QDir::Files, QDir::Name), files);
    }

private:
    QString path(const QString& relative) const { return m_dir->filePath(relative); }

    // Runs the playlist music/list.m3u into destination with button, until the window is restored.
    void start(const QString& destination, QPushButton* button) {
        m_form->Edit1->setText(path("music/list.m3u"));
        m_form->DirectoryListBox->setDirectory(QFile::encodeName(destination));
        QTest::mouseClick(button, Qt::LeftButton);
        // A timeout here marks the test failed but returns only from start(); the caller's next
        // lines still run.
        QVERIFY(QTest::qWaitFor([this] { return !m_form->running(); }, 60000));
    }

    // Declared before m_form, so the folder outlives the window on destruction.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TForm1> m_form;
};

QTEST_MAIN(TForm1RoomTest)
#include "tform1room_test.moc"
