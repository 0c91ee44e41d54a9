// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The desktop services declared for TypeScript by kavri_generate_types()
// after the build: desktopcalls.ts must compile against the declarations,
// every marked line of desktopmismatches.ts must not.
#include <kavri/notificationmodule.h>
#include <kavri/singleinstance.h>
#include <kavri/traymodule.h>

#include <QtCore/QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Kavri::NotificationModule notification;
    Kavri::TrayModule tray;
    Kavri::SingleInstance instance(QStringLiteral("kavri-test/types"));
    std::unique_ptr<CommandModule> start(instance.createModule());
    const int status = CommandModule::writeTypesIfRequested(QCoreApplication::arguments());
    return status < 0 ? 2 : status;
}
