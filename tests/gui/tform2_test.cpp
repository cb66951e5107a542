// The About window: keys that hide it, where it opens and stays, its picture, its labels and its look.

#include "placement.h"
#include "tform2.h"

#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <algorithm>

namespace {

// Where the About window's frame must open over a main window with the given frame: centred, whole-number
// division, never left of or above the screen's origin.
QPoint centredFrame(const QRect& mainFrame, const QSize& aboutFrame) {
    // Integer division drops the fraction toward zero, for negative differences too. For a main
    // frame at (250, 300) of 301 x 301 and an about frame of 708 x 523, x is 250 + (-407 / 2) =
    // 250 - 203 = 47 and y is 300 - 111 = 189.
    return {std::max(mainFrame.left() + (mainFrame.width() - aboutFrame.width()) / 2, 0),
            std::max(mainFrame.top() + (mainFrame.height() - aboutFrame.height()) / 2, 0)};
}

} // namespace

class TForm2Test : public QObject {
    Q_OBJECT

private slots:
    void closingKeysHideTheWindow_data();
    void closingKeysHideTheWindow();
    void firstShowCentresOverTheMainWindow_data();
    void firstShowCentresOverTheMainWindow();
    void laterShowsKeepWhereTheUserLeftIt();
    void showingAnOpenWindowMovesNothing();
    void closeBoxHidesWithoutDestroying();
    void pictureIsTheDecodedJpeg();
    void pictureIsCentredAtAnyScale();
    void windowLooksAsDesigned();
    void labelsSitOverThePictureAndTheirTextFits_data();
    void labelsSitOverThePictureAndTheirTextFits();
    void windowFitsTheScreen();
    void screenshot();
};

void TForm2Test::closingKeysHideTheWindow_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("hides");
    // Keys are stored as int because QFETCH must name the same type as the column; the test casts
    // them back to Qt::Key.
    QTest::newRow("Esc") << int(Qt::Key_Escape) << true;
    // Qt gives the two Enter keys different codes, so a handler that knows just one of them fails
    // one of these rows.
    QTest::newRow("Enter on the main keyboard") << int(Qt::Key_Return) << true;
    QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter) << true;
    QTest::newRow("space") << int(Qt::Key_Space) << false;
    QTest::newRow("letter") << int(Qt::Key_A) << false;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << false;
}

void TForm2Test::closingKeysHideTheWindow() {
    QFETCH(int, key);
    QFETCH(bool, hides);
    QWidget mainWindow;
    mainWindow.show();
    TForm2 about;
    about.showAbout(&mainWindow);
    QVERIFY(about.isVisible());

    QTest::keyClick(&about, Qt::Key(key));

    QCOMPARE(about.isVisible(), !hides);
}

void TForm2Test::firstShowCentresOverTheMainWindow_data() {
    QTest::addColumn<QRect>("mainGeometry");
    QTest::newRow("larger main window") << QRect(300, 200, 900, 700);
    QTest::newRow("odd differences round toward zero") << QRect(250, 300, 301, 301);
    // Here x comes to 10 - 204 = -194 and y to 20 - 161 = -141 when frames add no border, so both
    // are raised to 0.
    QTest::newRow("small window near the corner stays on screen") << QRect(10, 20, 300, 200);
}

void TForm2Test::firstShowCentresOverTheMainWindow() {
    QFETCH(QRect, mainGeometry);
    QWidget mainWindow;
    mainWindow.setGeometry(mainGeometry);
    mainWindow.show();
    TForm2 about;

    about.showAbout(&mainWindow);

    QVERIFY(about.isVisible());
    // Centred, and kept inside the screen where the main window itself sticks out.
    const QRect centred(centredFrame(mainWindow.frameGeometry(), about.frameGeometry().size()),
                        about.frameGeometry().size());
    QCOMPARE(about.frameGeometry().topLeft(), placedInside(centred, about.screen()->availableGeometry()));
}

void TForm2Test::laterShowsKeepWhereTheUserLeftIt() {
    QWidget mainWindow;
    mainWindow.setGeometry(300, 200, 900, 700);
    mainWindow.show();
    TForm2 about;
    about.showAbout(&mainWindow);

    // A place that centring would not give: over this main window it yields about (396, 288). For
    // a top-level widget move() places the frame, hence the comparison with frameGeometry() below.
    const QPoint movedTo(37, 58);
    about.move(movedTo);
    QTest::keyClick(&about, Qt::Key_Escape);
    QVERIFY(about.isHidden());
    // With the main window moved, centring again would give about (596, 488), so a window that
    // forgot its place cannot pass by chance.
    mainWindow.move(500, 400);
    about.showAbout(&mainWindow);

    QVERIFY(about.isVisible());
    QCOMPARE(about.frameGeometry().topLeft(), movedTo);
}

void TForm2Test::showingAnOpenWindowMovesNothing() {
    QWidget mainWindow;
    mainWindow.setGeometry(300, 200, 900, 700);
    mainWindow.show();
    TForm2 about;
    about.showAbout(&mainWindow);
    const QRect opened = about.frameGeometry();

    // The about window is still open here. Centring it again would take it to about (116, 118),
    // away from the recorded frame.
    mainWindow.move(20, 30);
    about.showAbout(&mainWindow);

    QVERIFY(about.isVisible());
    QCOMPARE(about.frameGeometry(), opened);
}

void TForm2Test::closeBoxHidesWithoutDestroying() {
    QWidget mainWindow;
    mainWindow.show();
    TForm2 about;
    about.showAbout(&mainWindow);

    // close() takes the same path as the title bar's close box and answers false if the window
    // refuses the close event.
    QVERIFY(about.close());

    QVERIFY(about.isHidden());
    // The window lives on the stack here, so deleting it on close would be an error, and the
    // second showAbout() needs it alive.
    QVERIFY(!about.testAttribute(Qt::WA_DeleteOnClose));
    // Qt sets this attribute on windows by default, so it must have been cleared for closing this
    // one not to count toward quitting the application.
    QVERIFY(!about.testAttribute(Qt::WA_QuitOnClose));
    about.showAbout(&mainWindow);
    QVERIFY(about.isVisible());
}

void TForm2Test::pictureIsTheDecodedJpeg() {
    QImageReader reader(":/about/about.jpg");
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QVERIFY(!image.isGrayscale());

    TForm2 about;
    // The label keeps the full picture although 798 rows exceed the window's 523; the cut happens
    // in painting, not in the pixmap.
    QCOMPARE(about.Image1->pixmap().size(), QSize(683, 798));
    QVERIFY(!about.Image1->hasScaledContents());
}

// The picture's middle shows, unscaled, cut at the window's edges: pixel (x, y) of the window shows pixel
// (x - 13, y + 138) of the 683 x 798 picture in a 708 x 523 window. Run at QT_SCALE_FACTOR=2 as well, where
// the window's own pixels are halves of the picture's: compared at the picture's pixels, away from the
// labels.
void TForm2Test::pictureIsCentredAtAnyScale() {
    QWidget mainWindow;
    mainWindow.show();
    TForm2 about;
    about.showAbout(&mainWindow);
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    const QImage picture = QImage(":/about/about.jpg").convertToFormat(QImage::Format_RGB32);
    const QImage shown = about.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal scale = shown.devicePixelRatio();
    const QSize size = about.size(); // 708 x 523, or less on a small screen
    QCOMPARE(shown.size(), (QSizeF(size) * scale).toSize());

    const QPoint offset(size.width() / 2 - 683 / 2, size.height() / 2 - 798 / 2); // as Qt rounds centres
    qint64 difference = 0;
    int samples = 0;
    for (int y = 160; y < size.height() - 3; y += 7) {
        for (int x = std::max(20, offset.x()); x < std::min(size.width() - 3, offset.x() + 683); x += 7) {
            const QRgb want = picture.pixel(x - offset.x(), y - offset.y());
            const QRgb got = shown.pixel(QPoint(int(x * scale), int(y * scale)));
            difference += qAbs(qRed(want) - qRed(got)) + qAbs(qGreen(want) - qGreen(got)) +
                          qAbs(qBlue(want) - qBlue(got));
            ++samples;
        }
    }
    // Scaling blurs edges a little; a picture shifted by a few pixels differs by far more.
    const double mean = double(difference) / samples;
    QVERIFY2(mean < 12, qPrintable(QStringLiteral("mean difference %1 at scale %2").arg(mean).arg(scale)));
}

void TForm2Test::windowLooksAsDesigned() {
    QWidget mainWindow;
    mainWindow.show();
    TForm2 about;
    about.showAbout(&mainWindow);

    QCOMPARE(about.windowTitle(), QString("About"));
    QCOMPARE(about.size(), QSize(708, 523));
    QCOMPARE(about.Image1->geometry(), QRect(0, 0, 708, 523));
    QCOMPARE(about.palette().color(QPalette::Window), QColor(240, 251, 255));
    QVERIFY(about.autoFillBackground());
    QVERIFY(about.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!about.isModal());
    QCOMPARE(about.font(), QApplication::font()); // the desktop's
}

void TForm2Test::labelsSitOverThePictureAndTheirTextFits_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("authorship") << "StaticText1" << QRect(16, 16, 173, 17) << "Carrytune";
    QTest::newRow("mail") << "StaticText2" << QRect(16, 40, 150, 17) << "mail: ";
    QTest::newRow("ICQ") << "StaticText3" << QRect(16, 64, 100, 17) << "ICQ: ";
    QTest::newRow("dedication") << "StaticText4" << QRect(16, 96, 145, 33) << "";
    QTest::newRow("version") << "StaticText5" << QRect(16, 136, 145, 17) << "Version " CARRYTUNE_VERSION;
}

void TForm2Test::labelsSitOverThePictureAndTheirTextFits() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, prefix);
    QWidget mainWindow;
    mainWindow.show();
    TForm2 about;
    about.showAbout(&mainWindow);
    // The search goes through nested children too and gives null for a missing name or another
    // widget type; the check below then ends the test before the pointer is used.
    const auto* label = about.findChild<QLabel*>(name);
    QVERIFY(label);

    QVERIFY(label->isVisible());
    // Mapping to the window makes the position independent of which widget is the label's parent.
    QCOMPARE(QRect(label->mapTo(&about, QPoint(0, 0)), label->size()), geometry);
    QVERIFY(label->text().startsWith(prefix));
    QCOMPARE(label->palette().color(label->backgroundRole()), QColor(240, 251, 255));
    QVERIFY(label->autoFillBackground());

    // The whole text must show: it fits the label's contents, on one line unless the label wraps.
    const QRect room = label->contentsRect();
    const int flags = label->alignment() | (label->wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine);
    // The text is laid out in the label's real width but with 1000 of height, so extra wrapped
    // lines show up as a needed height above the room.
    const QRect needed =
        label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 1000), flags, label->text());
    QVERIFY2(
        needed.width() <= room.width() && needed.height() <= room.height(),
        qPrintable(QString("%1 needs %2 x %3").arg(label->text()).arg(needed.width()).arg(needed.height())));
}

// On a screen smaller than the window (800 x 500, or 1920 x 1080 at a scale of 2: 960 x 540), the window is
// made smaller so that its frame fits, the credits and the version still whole. Run on such screens by
// tests/gui/CMakeLists.txt.
void TForm2Test::windowFitsTheScreen() {
    QWidget mainWindow;
    mainWindow.setGeometry(100, 100, 455, 381);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    TForm2 about;
    about.showAbout(&mainWindow);
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    const QRect available = about.screen()->availableGeometry();
    QTRY_VERIFY2(available.contains(about.frameGeometry()),
                 qPrintable(QStringLiteral("%1 x %2 frame on %3 x %4")
                                .arg(about.frameGeometry().width())
                                .arg(about.frameGeometry().height())
                                .arg(available.width())
                                .arg(available.height())));
    QVERIFY(about.width() <= 708 && about.height() <= 523);
    for (const QLabel* label :
         about.findChildren<QLabel*>(QRegularExpression(QStringLiteral("StaticText.")))) {
        QVERIFY2(about.rect().contains(QRect(label->mapTo(&about, QPoint(0, 0)), label->size())),
                 qPrintable(label->objectName()));
    }
}

void TForm2Test::screenshot() {
    QWidget mainWindow;
    mainWindow.show();
    TForm2 about;
    about.showAbout(&mainWindow);
    QVERIFY(QTest::qWaitForWindowExposed(&about));

    // mkpath() also succeeds when the folder already exists. The picture is only saved, not
    // compared with anything.
    QVERIFY(QDir().mkpath(CARRYTUNE_SCREENSHOTS));
    QVERIFY(about.grab().save(CARRYTUNE_SCREENSHOTS "/about.png"));
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class.
QTEST_MAIN(TForm2Test)
#include "tform2_test.moc"
