// The run settings in the "Settings…" dialog: each is reached by keyboard, changes what the next run does,
// and is there again in the next session's window. Pictures of the dialog land in build/screenshots.

#include "formtesting.h"
#include "settingsdialog.h"
#include "tform1.h"

#include <QApplication>
#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QMap>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {

// The files under folder, with their paths below it, sorted.
QStringList filesBelow(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << QDir(folder).relativeFilePath(it.next());
    }
    files.sort();
    return files;
}

} // namespace

class RunSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void eachSettingChangesTheRunAndIsRemembered_data();
    void eachSettingChangesTheRunAndIsRemembered();
    void theKindIsOfferedOnlyWithAWrittenPlaylist();
    void eachMnemonicReachesOneControl();
    void screenshot();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TForm1> m_form;
};

void RunSettingsTest::initTestCase() {
    formtesting::keepSettingsApart();
}

void RunSettingsTest::init() {
    formtesting::forgetSettings();
    QSettings(QStringLiteral("Carrytune"), QStringLiteral("Carrytune"))
        .setValue(QStringLiteral("window/notifyWhenDone"), false); // no desktop notification from a test
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_form = std::make_unique<TForm1>();
    formtesting::showActive(*m_form);
}

void RunSettingsTest::cleanup() {
    m_form.reset();
    m_dir.reset();
    formtesting::forgetSettings();
}

void RunSettingsTest::eachSettingChangesTheRunAndIsRemembered_data() {
    QTest::addColumn<QStringList>("boxes"); // the check boxes ticked
    QTest::addColumn<QList<int>>("keys");   // their mnemonics, with Alt
    QTest::addColumn<QStringList>("files"); // what the run leaves in the destination
    QTest::newRow("none") << QStringList() << QList<int>() << QStringList{"a?b.mp3"};
    QTest::newRow("write playlist") << QStringList{"WritePlaylist"} << QList<int>{Qt::Key_W}
                                    << QStringList{"a?b.mp3", "party.m3u8"};
    QTest::newRow("in its own kind") << QStringList{"WritePlaylist", "PlaylistSameKind"}
                                     << QList<int>{Qt::Key_W, Qt::Key_K}
                                     << QStringList{"a?b.mp3", "party.pls"};
    QTest::newRow("number") << QStringList{"NumberFiles"} << QList<int>{Qt::Key_U}
                            << QStringList{"01 - a?b.mp3"};
    QTest::newRow("safe names") << QStringList{"SafeNames"} << QList<int>{Qt::Key_S}
                                << QStringList{"a_b.mp3"};
    QTest::newRow("folder per playlist")
        << QStringList{"FolderPerPlaylist"} << QList<int>{Qt::Key_F} << QStringList{"party/a?b.mp3"};
}

void RunSettingsTest::eachSettingChangesTheRunAndIsRemembered() {
    QFETCH(QStringList, boxes);
    QFETCH(QList<int>, keys);
    QFETCH(QStringList, files);
    const QString root = m_dir->path();
    formtesting::writeFile(root + "/music/a?b.mp3", "a");
    formtesting::writeFile(root + "/party.pls", "[playlist]\nFile1=music/a?b.mp3\nNumberOfEntries=1\n");
    QVERIFY(QDir().mkpath(root + "/dest"));

    // Alt+I opens the dialog (its button is clicked a moment after the key, so the dialog is waited for);
    // each box is ticked by its mnemonic; Enter takes the dialog's OK.
    bool shown = false;
    bool ticked = false;
    QTimer filler;
    connect(&filler, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<SettingsDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        if (!dialog->isActiveWindow()) { // shortcuts reach the active window only
            dialog->activateWindow();
            return;
        }
        filler.stop();
        shown = true;
        const auto done = qScopeGuard([dialog] { QTest::keyClick(dialog, Qt::Key_Return); });
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            auto* box = dialog->findChild<QCheckBox*>(boxes[i]);
            QTest::keyClick(dialog, static_cast<Qt::Key>(keys[i]), Qt::AltModifier);
            if (box == nullptr || !QTest::qWaitFor([box] { return box->isChecked(); })) {
                return;
            }
        }
        ticked = true;
    });
    filler.start(10);
    QTest::keyClick(m_form.get(), Qt::Key_I, Qt::AltModifier);
    QTRY_VERIFY(shown);
    QTRY_COMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(ticked);
    for (const auto& option : WindowSettings::options()) {
        QCOMPARE(m_form->settings().*option.field, boxes.contains(QLatin1String(option.checkBox)) ||
                                                       (option.field == &WindowSettings::rememberPlaces));
    }

    m_form->Edit1->setText(root + "/party.pls");
    m_form->DirectoryListBox->setDirectory(QFile::encodeName(root + "/dest"));
    QTest::mouseClick(m_form->Button2, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->running(), 30000);
    QCOMPARE(filesBelow(root + "/dest"), files);

    // The next session's window has the same settings, and so gives its runs the same options.
    TForm1 next;
    const carrytune::RunOptions was = m_form->settings().runOptions();
    const carrytune::RunOptions is = next.settings().runOptions();
    QCOMPARE(is.writePlaylist, was.writePlaylist);
    QCOMPARE(is.number, was.number);
    QCOMPARE(is.safeNames, was.safeNames);
    QCOMPARE(is.folderPerPlaylist, was.folderPerPlaylist);
    for (const QString& box : boxes) {
        for (const auto& option : WindowSettings::options()) {
            if (box == QLatin1String(option.checkBox)) {
                QVERIFY2(next.settings().*option.field, qPrintable(box));
            }
        }
    }
}

// The written playlist's kind is a choice only while a playlist is written.
void RunSettingsTest::theKindIsOfferedOnlyWithAWrittenPlaylist() {
    SettingsDialog dialog;
    WindowSettings settings;
    dialog.showSettings(settings);
    QVERIFY(!dialog.PlaylistSameKind->isEnabled());
    settings.writePlaylist = true;
    dialog.showSettings(settings);
    QVERIFY(dialog.PlaylistSameKind->isEnabled());
    dialog.WritePlaylist->setChecked(false);
    QVERIFY(!dialog.PlaylistSameKind->isEnabled());
}

// No two captions of the dialog share their mnemonic letter, so each Alt+letter reaches one control.
void RunSettingsTest::eachMnemonicReachesOneControl() {
    SettingsDialog dialog;
    QStringList captions;
    for (const auto* button : dialog.findChildren<QAbstractButton*>()) {
        captions << button->text();
    }
    for (const auto* label : dialog.findChildren<QLabel*>()) {
        captions << label->text();
    }
    QMap<QChar, QString> owners;
    for (const QString& caption : captions) {
        const QString text = QString(caption).replace(QStringLiteral("&&"), QString());
        const qsizetype at = text.indexOf(QLatin1Char('&'));
        if (at < 0 || at + 1 >= text.size()) {
            continue;
        }
        const QChar letter = text[at + 1].toLower();
        QVERIFY2(!owners.contains(letter), qPrintable(owners.value(letter) + " | " + caption));
        owners.insert(letter, caption);
    }
    QCOMPARE(owners.size(), 11); // the two options, the two Windows fields and Browse, the six for a run
}

// The dialog as a user sees it; a second test run takes it at QT_SCALE_FACTOR=2 (see CMakeLists.txt).
void RunSettingsTest::screenshot() {
    SettingsDialog dialog;
    WindowSettings settings;
    settings.writePlaylist = true;
    settings.numberFiles = true;
    dialog.showSettings(settings);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Every box shows its whole text.
    for (auto* box : dialog.findChildren<QCheckBox*>()) {
        QVERIFY2(box->width() >= box->sizeHint().width(), qPrintable(box->objectName()));
    }
    QVERIFY(QDir().mkpath(QStringLiteral(CARRYTUNE_SCREENSHOTS)));
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    const QString file = QStringLiteral(CARRYTUNE_SCREENSHOTS "/settings-x%1.png").arg(scale);
    QVERIFY(dialog.grab().save(file));
    qInfo("saved %s", qPrintable(file));
}

QTEST_MAIN(RunSettingsTest)
#include "runsettings_test.moc"
