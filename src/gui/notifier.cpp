/*
 * Sends notifications over the session bus and turns the service's answers back into a Qt signal.
 * notify() subscribes to ActionInvoked, then sends Notify asynchronously; the id in its reply is
 * kept in m_sent. onActionInvoked checks later signals against those ids.
 */
#include "notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QVariantMap>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString openAction = QStringLiteral("open-destination");

} // namespace

Notifier::Notifier(QObject* parent) : QObject(parent) {}

void Notifier::notify(const QString& summary, const QString& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    // Subscribed once, since a second connection would deliver each action twice; a failed attempt
    // leaves m_listening false, so the next notify() tries again.
    if (!m_listening) {
        m_listening = bus.connect(service, path, service, QStringLiteral("ActionInvoked"), this,
                                  SLOT(onActionInvoked(uint, QString)));
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QGuiApplication::desktopFileName());
    // Id 0 asks for a new notification instead of replacing one; -1 leaves the expiry time to the
    // service.
    call << QStringLiteral("Carrytune") << uint(0) << QStringLiteral("org.carrytune.Carrytune") << summary
         << body << QStringList{openAction, QStringLiteral("Open destination")} << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        const QDBusPendingReply<uint> reply = *done;
        if (reply.isValid()) {
            m_sent.insert(reply.value());
        }
        done->deleteLater();
    });
}

void Notifier::onActionInvoked(uint id, const QString& action) {
    // The service's signal can also concern other programs' notifications, hence the id check.
    if (action == openAction && m_sent.contains(id)) {
        emit openDestinationInvoked();
    }
}
