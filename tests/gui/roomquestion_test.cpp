// The question before a run whose files will not all fit: what it says, and that its answer is the button
// the user clicks.

#include "roomquestion.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using carrytune::RunPlan;

namespace {

// 10 files needing 12.3 MB of 8.0 MB free, 3 of them left out.
RunPlan shortPlan() {
    // The sizes sit next to rounding steps: 12'250'001 bytes read as 12.3 MB, while 8'099'999 read
    // as 8.0 and not 8.1, so free room is never overstated here. The reserve is added to the free
    // bytes because the question reports only what is left after it.
    RunPlan plan;
    plan.toCopy = 10;
    plan.noRoom = 2;
    plan.tooLarge = 1;
    plan.spaceNeeded = 12'250'001;
    plan.room.free = 8'099'999 + carrytune::roomReserve;
    return plan;
}

// Clicks the button named button of the question once it is shown; answers what the question text was.
void answerWhenAsked(const QString& button, QString* text) {
    // Must be called before the question opens: the zero timer fires inside the modal loop, while
    // the asking call is still blocked. The name is captured by copy because this function has
    // returned by then; the string behind text must outlive the dialog.
    QTimer::singleShot(0, [button, text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box != nullptr);
        QCOMPARE(box->objectName(), QString("RoomQuestion"));
        *text = box->text() + " " + box->informativeText();
        auto* clicked = box->findChild<QPushButton*>(button);
        QVERIFY(clicked != nullptr);
        QTest::mouseClick(clicked, Qt::LeftButton);
    });
}

} // namespace

class RoomQuestionTest : public QObject {
    Q_OBJECT

private slots:
    // The second row checks the singular wording, "1 file" and "needs". The values are spelled as
    // std::size_t because QFETCH needs the exact type of the column.
    void saysWhatIsNeededWhatIsFreeAndWhatIsLeftOut_data() {
        QTest::addColumn<std::size_t>("toCopy");
        QTest::addColumn<std::size_t>("noRoom");
        QTest::addColumn<QString>("text");
        QTest::newRow("several") << std::size_t{10} << std::size_t{3}
                                 << "The 10 files to copy need 12.3 MB; the destination has 8.0 MB free. 3 "
                                    "files will be left out.";
        QTest::newRow("one") << std::size_t{1} << std::size_t{1}
                             << "The 1 file to copy needs 12.3 MB; the destination has 8.0 MB free. 1 file "
                                "will be left out.";
    }
    void saysWhatIsNeededWhatIsFreeAndWhatIsLeftOut() {
        QFETCH(std::size_t, toCopy);
        QFETCH(std::size_t, noRoom);
        QFETCH(QString, text);
        RunPlan plan = shortPlan();
        plan.toCopy = toCopy;
        plan.noRoom = noRoom;
        // With tooLarge at zero, noRoom alone gives the number left out.
        plan.tooLarge = 0;
        QCOMPARE(roomQuestionText(plan), text);
    }

    void theAnswerIsTheButtonClicked_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("copy");
        QTest::newRow("copy what fits") << "CopyWhatFits" << true;
        QTest::newRow("cancel") << "Cancel" << false;
    }
    void theAnswerIsTheButtonClicked() {
        QFETCH(QString, button);
        QFETCH(bool, copy);
        QString shown;
        answerWhenAsked(button, &shown);
        // Returns only after the scheduled click has closed the box, so shown is filled by the
        // next line. Its 3 files are noRoom 2 plus tooLarge 1.
        QCOMPARE(askToCopyWhatFits(nullptr, shortPlan()), copy);
        QCOMPARE(shown,
                 QString("Not all files fit on the destination. The 10 files to copy need 12.3 MB; the "
                         "destination has 8.0 MB free. 3 files will be left out."));
    }
};

QTEST_MAIN(RoomQuestionTest)
#include "roomquestion_test.moc"
