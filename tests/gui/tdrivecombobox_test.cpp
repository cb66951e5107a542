// The drive selector over a directory list: which volume it selects, what choosing one opens, and the volumes
// read again when its popup opens. The volumes are fakes whose mount points are temporary folders.

#include "tdirectorylistbox.h"
#include "tdrivecombobox.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray bytes(const QString& path) {
    return QFile::encodeName(path);
}

std::string text(const QByteArray& path) {
    return path.toStdString();
}

// Chooses the volume at index as a user does: opens the popup, moves to it, presses Enter.
void choose(TDriveComboBox& combo, int index) {
    combo.showPopup();
    QAbstractItemView* view = combo.view();
    QTRY_VERIFY(view->isVisible());
    view->setCurrentIndex(view->model()->index(index, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY(!view->isVisible());
}

} // namespace

class TDriveComboBoxTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsMountPointAndName();
    void selectsTheVolumeHoldingTheList_data();
    void selectsTheVolumeHoldingTheList();
    void choosingAVolumeShowsItsLastFolder();
    void aVanishedLastFolderFallsBackToTheMountPoint();
    void popupReadsTheVolumesAgain();
    void readsThisSystemsVolumes();

private:
    std::unique_ptr<QTemporaryDir> m_a;
    std::unique_ptr<QTemporaryDir> m_b;
    QByteArray m_aPath;
    QByteArray m_bPath;
    std::vector<carrytune::Volume> m_volumes;
    std::unique_ptr<QWidget> m_window;
    TDirectoryListBox* m_list = nullptr;
    TDriveComboBox* m_combo = nullptr;
};

void TDriveComboBoxTest::init() {
    m_a = std::make_unique<QTemporaryDir>();
    m_b = std::make_unique<QTemporaryDir>();
    QVERIFY(m_a->isValid() && m_b->isValid());
    m_aPath = bytes(m_a->path());
    m_bPath = bytes(m_b->path());
    QVERIFY(QDir().mkpath(m_a->filePath(QStringLiteral("albums/live"))));
    QVERIFY(QDir().mkpath(m_b->filePath(QStringLiteral("podcasts"))));
    // "/" holds both temporary folders as well; the longer mount point must win.
    m_volumes = {{"/", "root", "ext4"}, {text(m_aPath), "VOLA", "ext4"}, {text(m_bPath), "VOLB", "vfat"}};

    m_window = std::make_unique<QWidget>();
    m_list = new TDirectoryListBox(m_window.get());
    m_list->setGeometry(16, 24, 217, 161);
    m_combo = new TDriveComboBox(m_window.get());
    m_combo->setGeometry(16, 198, 217, 19);
    m_combo->setVolumeSource([this] { return m_volumes; });
    m_list->setDirectory(m_aPath);
    m_combo->setDirList(m_list);
    m_window->resize(250, 230);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TDriveComboBoxTest::cleanup() {
    m_window.reset();
    m_a.reset();
    m_b.reset();
}

// Each volume by its mount point and name, then, as its answer comes, its size and free space.
void TDriveComboBoxTest::showsMountPointAndName() {
    QCOMPARE(m_combo->count(), 3);
    const QRegularExpression size(QStringLiteral(", [0-9.,]+ [kMGTP]?B, [0-9.,]+ [kMGTP]?B free\\)$"));
    const QStringList starts{QStringLiteral("/  (root"), m_a->path() + QStringLiteral("  (VOLA"),
                             m_b->path() + QStringLiteral("  (VOLB")};
    for (int i = 0; i < 3; ++i) {
        QVERIFY2(m_combo->itemText(i).startsWith(starts[i]), qPrintable(m_combo->itemText(i)));
        QTRY_VERIFY2_WITH_TIMEOUT(size.match(m_combo->itemText(i)).hasMatch(),
                                  qPrintable(m_combo->itemText(i)), 10000);
    }
    QCOMPARE(m_combo->currentIndex(), 1);
    QVERIFY(m_combo->mountPointsSeen().count(text(m_aPath)) == 1);
}

void TDriveComboBoxTest::selectsTheVolumeHoldingTheList_data() {
    QTest::addColumn<QByteArray>("path"); // "@A" and "@B" stand for the two mount points
    QTest::addColumn<int>("volume");
    QTest::newRow("mount point of B") << QByteArray("@B") << 2;
    QTest::newRow("folder below A") << QByteArray("@A/albums/live") << 1;
    QTest::newRow("folder held by the root only") << QByteArray("/usr") << 0;
    QTest::newRow("root") << QByteArray("/") << 0;
}

void TDriveComboBoxTest::selectsTheVolumeHoldingTheList() {
    QFETCH(QByteArray, path);
    QFETCH(int, volume);
    path.replace("@A", m_aPath).replace("@B", m_bPath);
    m_list->setDirectory(path);
    QCOMPARE(m_combo->currentIndex(), volume);

    // Linking a list already there selects its volume as well.
    TDriveComboBox another;
    another.setVolumes(m_volumes);
    another.setDirList(m_list);
    QCOMPARE(another.currentIndex(), volume);
}

void TDriveComboBoxTest::choosingAVolumeShowsItsLastFolder() {
    // Open a subfolder on A the way a user does.
    QListWidgetItem* albums = nullptr;
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->text() == QLatin1String("albums")) {
            albums = m_list->item(row);
        }
    }
    QVERIFY(albums != nullptr);
    m_list->setCurrentItem(albums);
    QTest::keyClick(m_list, Qt::Key_Return);
    QCOMPARE(m_list->directory(), m_aPath + "/albums");
    QSignalSpy changed(m_list, &TDirectoryListBox::directoryChanged);

    choose(*m_combo, 2); // never visited: its mount point
    QCOMPARE(m_list->directory(), m_bPath);
    QCOMPARE(m_combo->currentIndex(), 2);
    QVERIFY(m_list->findItems(QStringLiteral("podcasts"), Qt::MatchExactly).size() == 1);

    choose(*m_combo, 1); // back where A was left
    QCOMPARE(m_list->directory(), m_aPath + "/albums");
    QCOMPARE(m_combo->currentIndex(), 1);
    QVERIFY(m_list->findItems(QStringLiteral("live"), Qt::MatchExactly).size() == 1);

    choose(*m_combo, 2); // and B where it was
    QCOMPARE(m_list->directory(), m_bPath);
    QCOMPARE(changed.count(), 3);

    choose(*m_combo, 0); // the root, never opened: "/"
    QCOMPARE(m_list->directory(), QByteArray("/"));
    QCOMPARE(m_combo->currentIndex(), 0);
}

void TDriveComboBoxTest::aVanishedLastFolderFallsBackToTheMountPoint() {
    m_list->setDirectory(m_aPath + "/albums/live");
    choose(*m_combo, 2);
    QVERIFY(QDir(m_a->filePath(QStringLiteral("albums"))).removeRecursively());
    choose(*m_combo, 1);
    QCOMPARE(m_list->directory(), m_aPath);
    QCOMPARE(m_combo->currentIndex(), 1);
}

void TDriveComboBoxTest::popupReadsTheVolumesAgain() {
    // A stick plugged in after start, while the list is on A; then B unplugged.
    m_volumes.pop_back();
    m_combo->setVolumes(m_volumes);
    QCOMPARE(m_combo->count(), 2);
    m_volumes.push_back({text(m_bPath), "STICK", "exfat"});

    m_combo->showPopup();
    QCOMPARE(m_combo->count(), 3);
    QCOMPARE(m_combo->itemText(2), m_b->path() + QStringLiteral("  (STICK)"));
    QCOMPARE(m_combo->currentIndex(), 1);
    m_combo->hidePopup();

    // The list moves to the stick; the stick goes; the root now holds the list's folder.
    choose(*m_combo, 2);
    QCOMPARE(m_list->directory(), m_bPath);
    m_volumes.pop_back();
    m_combo->showPopup();
    QCOMPARE(m_combo->count(), 2);
    QCOMPARE(m_combo->currentIndex(), 0);
    m_combo->hidePopup();
    QCOMPARE(m_list->directory(), m_bPath);
}

void TDriveComboBoxTest::readsThisSystemsVolumes() {
    TDirectoryListBox list;
    TDriveComboBox combo;
    combo.setDirList(&list);
    QVERIFY(!combo.volumes().empty());
    QCOMPARE(combo.count(), int(combo.volumes().size()));
    QVERIFY(combo.findText(QStringLiteral("/  ("), Qt::MatchStartsWith) >= 0);
    QVERIFY(combo.currentIndex() >= 0);
    QVERIFY(list.directory().startsWith(combo.currentData().toByteArray()));
}

QTEST_MAIN(TDriveComboBoxTest)
#include "tdrivecombobox_test.moc"
