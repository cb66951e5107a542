// The playlist dialog on its own, where its surroundings matter: the places beside its files.

#include "playlistdialog.h"

#include <QDir>
#include <QHeaderView>
#include <QListView>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

class PlaylistDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void placesShowTheirWholeNamesBesideTheColumns();

private:
    QTemporaryDir m_dir;
    QString m_home;
};

// The home folder, one of the places, gets a name wider than Qt makes the places; the dialog's settings go
// below it, away from the user's and from the other tests'.
void PlaylistDialogTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_home = m_dir.filePath(QStringLiteral("a home folder named at some length by its user"));
    QVERIFY(QDir().mkpath(m_home));
    qputenv("HOME", QFile::encodeName(m_home));
    QStandardPaths::setTestModeEnabled(true);
}

// The room the places take is not taken from the detailed view's columns: the dialog widens for both.
void PlaylistDialogTest::placesShowTheirWholeNamesBesideTheColumns() {
    PlaylistDialog dialog(nullptr, m_home + QStringLiteral("/party.pls"));
    QStringList places;
    int placesNeed = -1;
    int placesRoom = -1;
    int columnsNeed = -1;
    int columnsRoom = -1;
    QTimer::singleShot(0, &dialog, [&] {
        const auto close = qScopeGuard([&dialog] { dialog.reject(); });
        const auto* list = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
        QVERIFY(list != nullptr && list->model() != nullptr);
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            places << list->model()->index(row, 0).data().toString();
        }
        placesNeed = list->sizeHintForColumn(0);
        placesRoom = list->viewport()->width();
        dialog.setViewMode(QFileDialog::Detail);
        const auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(view != nullptr);
        columnsNeed = view->header()->length();
        columnsRoom = view->viewport()->width();
    });
    QCOMPARE(dialog.choose(), QStringList());

    QVERIFY2(places.contains(QFileInfo(m_home).fileName()), qPrintable(places.join(QStringLiteral(", "))));
    QVERIFY2(placesNeed <= placesRoom,
             qPrintable(QStringLiteral("the places need %1 px, have %2 px").arg(placesNeed).arg(placesRoom)));
    QVERIFY2(
        columnsNeed <= columnsRoom,
        qPrintable(QStringLiteral("the columns need %1 px, have %2 px").arg(columnsNeed).arg(columnsRoom)));
}

QTEST_MAIN(PlaylistDialogTest)
#include "playlistdialog_test.moc"
