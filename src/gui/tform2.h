#pragma once
// The About window: a picture with the program's credits over it.

#include "ui_tform2.h"

#include <QWidget>

class TForm2 : public QWidget, public Ui::TForm2 {
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);
};

// The one About window, created hidden at start-up.
extern TForm2* Form2;
