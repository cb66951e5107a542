#pragma once
// The "Settings" dialog: one check box per option of WindowSettings (drawn in settingsdialog.ui, found by the
// table in windowsettings.cpp). choose() shows it modally with settings' values and, on OK, writes the boxes
// back into settings; Cancel leaves them as they were.

#include "ui_settingsdialog.h"
#include "windowsettings.h"

#include <QDialog>

class SettingsDialog : public QDialog, public Ui::SettingsDialog {
    Q_OBJECT

public:
    explicit SettingsDialog(QWidget* parent = nullptr);

    // Shows the dialog; true (and settings changed) when the user pressed OK.
    bool choose(WindowSettings& settings);

    // The boxes set from settings, and settings from the boxes.
    void showSettings(const WindowSettings& settings);
    void takeSettings(WindowSettings& settings) const;
};
