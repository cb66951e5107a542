#pragma once
// The question the window asks once before a run whose files (those not at the destination already) will not
// all fit: how much they need, how much is free, how many files will be left out; "Copy what fits" or
// "Cancel". Asked from the run's plan (run/runplan.h); nothing here fails.

#include "run/runplan.h"

#include <QString>

class QWidget;

// The question's text for plan: "The 10 files to copy need 12.3 MB; the destination has 8.0 MB free. 3 files
// will be left out." (needed rounded up, free down)
QString roomQuestionText(const carrytune::RunPlan& plan);

// Shows the question modally (a QMessageBox named "RoomQuestion", its buttons "CopyWhatFits" and "Cancel");
// true when the user chose to copy what fits.
bool askToCopyWhatFits(QWidget* parent, const carrytune::RunPlan& plan);
