// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_DEVSERVERSETTINGS_H
#define KAVRI_DEVSERVERSETTINGS_H

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

namespace Kavri {

// What the development switch asks for.
struct DevServerSettings
{
    // The dev server's page; empty when the switch is off or was refused.
    QUrl url;
    // Why a URL that was asked for is not used; empty otherwise.
    QString problem;
};

// The switch from the application's arguments (the first one is the
// program and is skipped) and the value of KAVRI_DEV_URL: "--dev-url=URL"
// or "--dev-url URL", the last one winning over the variable. A URL is
// taken when it is http: or https: on this machine (localhost, 127.0.0.0/8,
// [::1]): the bridge is opened to it, and a shortcut that points an
// installed application at another host must not hand that host the bridge.
DevServerSettings devServerSettings(const QStringList &arguments, const QString &environment);

} // namespace Kavri

#endif // KAVRI_DEVSERVERSETTINGS_H
