/*
 * Words the question from the run's plan and shows it in a modal message box, reporting whether
 * the copy button was the one clicked.
 */
#include "roomquestion.h"

#include "fs/room.h"

#include <QMessageBox>
#include <QPushButton>

QString roomQuestionText(const carrytune::RunPlan& plan) {
    using carrytune::humanSize;
    using carrytune::Rounding;
    // Rounding need up and free space down keeps the text from making the shortfall look smaller
    // than it is.
    const QString needed = QString::fromStdString(humanSize(plan.spaceNeeded, Rounding::Up));
    const QString free = QString::fromStdString(humanSize(carrytune::usable(plan.room), Rounding::Down));
    const auto count = [](std::size_t n) {
        return QString::number(static_cast<qulonglong>(n)) + (n == 1 ? " file" : " files");
    };
    return QString("The %1 to copy %2 %3; the destination has %4 free. %5 will be left out.")
        .arg(count(plan.toCopy), plan.toCopy == 1 ? "needs" : "need", needed, free, count(plan.leftOut()));
}

bool askToCopyWhatFits(QWidget* parent, const carrytune::RunPlan& plan) {
    QMessageBox box(QMessageBox::Warning, QString("Not all files fit"),
                    QString("Not all files fit on the destination."), QMessageBox::NoButton, parent);
    box.setObjectName("RoomQuestion");
    box.setInformativeText(roomQuestionText(plan));
    QPushButton* copy = box.addButton(QString("Copy what fits"), QMessageBox::AcceptRole);
    copy->setObjectName("CopyWhatFits");
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    cancel->setObjectName("Cancel");
    // Cancel takes both Enter and Escape, so copying part of the files needs a deliberate choice.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    // Buttons are compared by pointer, which works because box still owns them here; every other
    // way out gives false.
    return box.clickedButton() == copy;
}
