#pragma once
// The main window: the playlist path, the destination chooser, "Start!" and the log.

#include "ui_tform1.h"

#include <QWidget>

class TForm1 : public QWidget, public Ui::TForm1 {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
};

// The one main window.
extern TForm1* Form1;
