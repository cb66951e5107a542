#pragma once
// What the tests of the main window share: files written and read, the log's lines, the window shown and
// active, and settings kept apart from the user's.

#include "tform1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

namespace formtesting {

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QStringList logLines(const TForm1& form) {
    const QString text = form.Log->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// The window's settings (and the file dialog's history) go to a test folder from now on, not the user's.
inline void keepSettingsApart() {
    QStandardPaths::setTestModeEnabled(true);
}

// The window's settings as a new install has them.
inline void forgetSettings() {
    QSettings(QStringLiteral("Carrytune"), QStringLiteral("Carrytune")).clear();
}

// Shows the window and makes it the active one, which key presses reach.
inline void showActive(QWidget& window) {
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

} // namespace formtesting
