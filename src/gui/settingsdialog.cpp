/*
 * Moves WindowSettings into the dialog's widgets and back, around a modal run. choose() fills the
 * widgets, waits, and reads them only after acceptance. accept() stands between the two and keeps
 * the dialog open while the code page typed can't be used, so takeSettings() after choose() sees a
 * name that passed the check.
 */
#include "settingsdialog.h"

#include "text/codepage.h"

#include <QCheckBox>
#include <QFileDialog>

SettingsDialog::SettingsDialog(QWidget* parent) : QDialog(parent) {
    setupUi(this);
    connect(MusicFolderBrowse, &QPushButton::clicked, this, &SettingsDialog::browseMusicFolder);
    // A message about the last code page refused goes once the name is changed.
    connect(CodePage, &QComboBox::editTextChanged, CodePageProblem, &QLabel::hide);
    // The kind of the written playlist means something only while one is written.
    connect(WritePlaylist, &QCheckBox::toggled, PlaylistSameKind, &QWidget::setEnabled);
    // toggled fires only on a change, so the starting state has to be set by hand.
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
        // The table names each box; an option whose box isn't found is skipped here and keeps its
        // value in takeSettings().
        if (auto* box = findChild<QCheckBox*>(QLatin1String(option.checkBox))) {
            box->setChecked(settings.*option.field);
        }
    }
    MusicFolder->setText(settings.musicFolder);
    // An empty setting stands for the list's first entry; chosenCodePage() maps that entry back to
    // empty.
    CodePage->setCurrentText(settings.codePage.isEmpty() ? CodePage->itemText(0) : settings.codePage);
    CodePageProblem->hide();
}

void SettingsDialog::takeSettings(WindowSettings& settings) const {
    for (const WindowSettings::Option& option : WindowSettings::options()) {
        if (const auto* box = findChild<QCheckBox*>(QLatin1String(option.checkBox))) {
            settings.*option.field = box->isChecked();
        }
    }
    settings.musicFolder = MusicFolder->text();
    settings.codePage = chosenCodePage();
}

QString SettingsDialog::chosenCodePage() const {
    const QString name = CodePage->currentText().trimmed();
    // The first entry's text counts in any letter case, so typing it by hand also gives the empty
    // setting.
    return name.compare(CodePage->itemText(0), Qt::CaseInsensitive) == 0 ? QString() : name;
}

QString SettingsDialog::codePageProblem(const QString& name) {
    const std::string bytes = name.toStdString();
    // Empty and UTF-8 names are accepted without opening a code page.
    if (bytes.empty() || carrytune::namesUtf8(bytes)) {
        return {};
    }
    const auto codePage = carrytune::CodePage::open(bytes);
    if (codePage) {
        return {};
    }
    QString problem = QString::fromStdString(codePage.error().text); // "unknown code page: CP9999"
    problem[0] = problem[0].toUpper();
    return problem;
}

void SettingsDialog::accept() {
    const QString problem = codePageProblem(chosenCodePage());
    if (!problem.isEmpty()) {
        CodePageProblem->setText(problem);
        CodePageProblem->show();
        CodePage->setFocus(Qt::OtherFocusReason);
        CodePage->lineEdit()->selectAll();
        // Returning without QDialog::accept() keeps exec() running, with the refused name selected
        // for retyping.
        return;
    }
    QDialog::accept();
}

void SettingsDialog::browseMusicFolder() {
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Music folder"), MusicFolder->text());
    // A cancelled folder dialog returns an empty string, which must not wipe the path already
    // there.
    if (!folder.isEmpty()) {
        MusicFolder->setText(folder);
    }
}
