#pragma once
// The "Settings" dialog: one check box per option of WindowSettings (drawn in settingsdialog.ui, found by the
// table in windowsettings.cpp). choose() shows it modally with settings' values and, on OK, writes the boxes
// back into settings; Cancel leaves them as they were. The group "Playlists made on Windows" holds the music
// folder (typed, or chosen with "Browse…") and the playlists' code page ("Automatic" or a name, listed or
// typed); OK refuses a code page the core can't read, saying why under it, so a run never starts with one.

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

    // The code page the combo box names: empty for "Automatic" (or nothing typed).
    QString chosenCodePage() const;
    // Why name can't be a playlist's code page, as the core says it; empty when it can ("" and any name of
    // UTF-8 included).
    static QString codePageProblem(const QString& name);

public slots:
    // Closes the dialog with OK, unless the code page is refused.
    void accept() override;

private slots:
    void browseMusicFolder();
};
