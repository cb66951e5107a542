#include "settingsdialog.h"

#include <QCheckBox>

SettingsDialog::SettingsDialog(QWidget* parent) : QDialog(parent) {
    setupUi(this);
    // The kind of the written playlist means something only while one is written.
    connect(WritePlaylist, &QCheckBox::toggled, PlaylistSameKind, &QWidget::setEnabled);
    PlaylistSameKind->setEnabled(WritePlaylist->isChecked());
}

bool SettingsDialog::choose(WindowSettings& settings) {
    showSettings(settings);
    if (exec() != QDialog::Accepted) {
        return false;
    }
    takeSettings(settings);
    return true;
}

void SettingsDialog::showSettings(const WindowSettings& settings) {
    for (const WindowSettings::Option& option : WindowSettings::options()) {
        if (auto* box = findChild<QCheckBox*>(QLatin1String(option.checkBox))) {
            box->setChecked(settings.*option.field);
        }
    }
}

void SettingsDialog::takeSettings(WindowSettings& settings) const {
    for (const WindowSettings::Option& option : WindowSettings::options()) {
        if (const auto* box = findChild<QCheckBox*>(QLatin1String(option.checkBox))) {
            settings.*option.field = box->isChecked();
        }
    }
}
