// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The freedesktop notification service on the session bus.
#include "services/notificationservice.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>

namespace Kavri {

namespace {

// Sends notifications to the desktop over the session bus and relays what comes back. notify()
// makes an asynchronous call and answers through its callback, at once when the bus is not
// connected and otherwise from a watcher when the reply arrives. close() sends its request and
// waits for nothing. The constructor subscribes to the two signals that report clicks and
// closings, and the slots pass them on unfiltered, so a receiver has to match the ids itself.
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");

// Errors that mean nobody serves notifications on this bus.
bool meansNoService(QDBusError::ErrorType type)
{
    // A service that does not answer in time counts as a missing one, so the caller gets
    // EUNAVAILABLE for it too. Other errors become EFAILED with the bus's own message.
    switch (type) {
    case QDBusError::ServiceUnknown:
    case QDBusError::NoServer:
    case QDBusError::Disconnected:
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        return true;
    default:
        return false;
    }
}

ServiceProblem unavailable()
{
    return {"EUNAVAILABLE", "the desktop has no notification service"};
}

class DBusNotificationService : public NotificationService
{
    Q_OBJECT
public:
    explicit DBusNotificationService(QObject *parent)
        : NotificationService(parent)
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // By the service's name: Qt lets through only signals its owner sends.
        bus.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this,
                    SLOT(onActionInvoked(uint, QString)));
        bus.connect(Service, Path, Interface, QStringLiteral("NotificationClosed"), this,
                    SLOT(onClosed(uint, uint)));
    }

    void notify(const NotificationRequest &request, Done done) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            // Here the callback runs before notify() returns, while a reply from the bus comes
            // later; a caller has to cope with both.
            done(0, unavailable());
            return;
        }
        // A click on the notification itself invokes "default".
        QStringList actions{QStringLiteral("default"), QString()};
        // The list alternates id and label, so two actions make six entries, the "default" pair
        // included.
        for (const NotificationAction &action : request.actions)
            actions << QString::fromStdString(action.id) << QString::fromStdString(action.label);
        QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
        // Notify fixes the order and the D-Bus types, hence the explicit uint and int. The 0
        // replaces no earlier notification, and -1 leaves the expiry to the server.
        call << QCoreApplication::applicationName() << uint(0) << QString::fromStdString(request.icon)
             << QString::fromStdString(request.title) << QString::fromStdString(request.body) << actions
             << QVariantMap() << int(-1);
        // The watcher has no parent: the answer comes even when this service is gone.
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, done] {
            const QDBusPendingReply<uint> reply = *watcher;
            // Without a parent nobody else frees the watcher. The deletion is deferred because its
            // own signal is still being delivered.
            watcher->deleteLater();
            if (reply.isError()) {
                const QDBusError error = reply.error();
                if (meansNoService(error.type()))
                    done(0, unavailable());
                else
                    done(0, ServiceProblem{"EFAILED", "the notification service failed: " + error.message().toStdString()});
                return;
            }
            done(reply.value(), std::nullopt);
        });
    }

    void close(std::uint32_t id) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        QDBusMessage call =
            QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("CloseNotification"));
        call << uint(id);
        // NoBlock returns without a reply, so a failed close goes unreported.
        bus.call(call, QDBus::NoBlock);
    }

private Q_SLOTS:
    // The constructor names both slots as text in SLOT(): a changed name or parameter list still
    // compiles, but the signal no longer arrives.
    void onActionInvoked(uint id, const QString &action) { Q_EMIT actionInvoked(id, action); }
    void onClosed(uint id, uint reason) { Q_EMIT closed(id, reason); }
};

} // namespace

NotificationService *NotificationService::create(QObject *parent)
{
    return new DBusNotificationService(parent);
}

} // namespace Kavri

#include "notificationservice_dbus.moc"
