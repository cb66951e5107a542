#pragma once
// Desktop notifications through the freedesktop notification service on the session bus (D-Bus), with an
// "Open destination" action. notify() sends without waiting for an answer; with no session bus, or no
// service on it, nothing is shown and nothing fails. actionInvoked is emitted when the user picks the
// action on a notification this object sent.

#include <QObject>
#include <QSet>
#include <QString>

class Notifier : public QObject {
    Q_OBJECT

public:
    explicit Notifier(QObject* parent = nullptr);

    // Shows summary and body, offering "Open destination".
    void notify(const QString& summary, const QString& body);

signals:
    void openDestinationInvoked();

private slots:
    void onActionInvoked(uint id, const QString& action);

private:
    QSet<uint> m_sent;
    bool m_listening = false;
};
