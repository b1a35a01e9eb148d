/*
 * Asks the login manager over the system bus for a sleep and idle lock and keeps its descriptor; a
 * step that fails leaves its reason in error_ and held_ false.
 */
#include "app/SleepInhibit.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>

struct SleepInhibit::Lock {
    QDBusUnixFileDescriptor fd;  // the inhibit lasts while this descriptor is open
};

SleepInhibit::SleepInhibit()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        error_ = "no system bus";
        return;
    }
    QDBusInterface manager("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager", bus);
    if (!manager.isValid()) {
        error_ = "no login manager";
        return;
    }
    QDBusReply<QDBusUnixFileDescriptor> reply =
        manager.call("Inhibit", QStringLiteral("sleep:idle"), QStringLiteral("Zorvik"),
                     QStringLiteral("The printer is controlled"), QStringLiteral("block"));
    if (!reply.isValid()) {
        error_ = reply.error().message().toStdString();
        return;
    }
    // Keeps the descriptor past the reply, which ends with the constructor.
    lock_ = std::make_unique<Lock>(Lock{reply.value()});
    held_ = true;
}

// Written here because Lock is complete only in this file; unique_ptr needs that to delete it.
SleepInhibit::~SleepInhibit() = default;
