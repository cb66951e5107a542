// Where a window goes on a screen too small for the position it asks for.

#include "placement.h"

#include <QTest>

// Qt Test runs placedInside once for each row that placedInside_data adds, matching the two by the
// _data suffix.
class PlacementTest : public QObject {
    Q_OBJECT

private slots:
    void placedInside_data();
    void placedInside();
};

void PlacementTest::placedInside_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("placed");
    const QRect screen(0, 0, 1024, 768);
    QTest::newRow("fits where it asks") << QRect(224, 207, 463, 410) << screen << QPoint(224, 207);
    // The far corner is 1024 - 463 = 561 and 768 - 410 = 358, the last position that needs no
    // move.
    QTest::newRow("fits exactly at the far corner")
        << QRect(561, 358, 463, 410) << screen << QPoint(561, 358);
    // Moved back just far enough: 640 - 463 = 177 and 480 - 410 = 70.
    QTest::newRow("sticks out right and below")
        << QRect(224, 207, 463, 410) << QRect(0, 0, 640, 480) << QPoint(177, 70);
    QTest::newRow("left of and above the area") << QRect(-50, -20, 463, 410) << screen << QPoint(0, 0);
    QTest::newRow("area with a panel on top and an offset")
        << QRect(224, 10, 463, 410) << QRect(1920, 32, 1024, 736) << QPoint(1920, 32);
    // 410 does not fit into 300, so the top edge wins and y becomes 24; x stays, as 224 + 463 is
    // within 800.
    QTest::newRow("taller than the area: the title bar stays reachable")
        << QRect(224, 207, 463, 410) << QRect(0, 24, 800, 300) << QPoint(224, 24);
    QTest::newRow("wider than the area")
        << QRect(224, 207, 463, 410) << QRect(0, 0, 400, 768) << QPoint(0, 207);
}

void PlacementTest::placedInside() {
    QFETCH(QRect, frame);
    QFETCH(QRect, available);
    QFETCH(QPoint, placed);
    // The :: is needed because the test method of the same name hides the function under test.
    QCOMPARE(::placedInside(frame, available), placed);
}

QTEST_APPLESS_MAIN(PlacementTest)
#include "placement_test.moc"
