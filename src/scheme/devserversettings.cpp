// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "scheme/devserversettings.h"


namespace Kavri {

namespace {

// Settles on one candidate URL, first from the environment and then from the arguments, and
// validates it once at the end. Whichever source won is named in the problem text, and url stays
// empty on refusal.
const QString option = QStringLiteral("--dev-url");

bool isLoopback(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // QUrl::host() returns an IPv6 address without its brackets.
    if (host == QLatin1String("::1"))
        return true;
    // QUrl has turned every IPv4 spelling into four decimal parts.
    const QStringList parts = host.split(QLatin1Char('.'));
    // Four parts are required, so a name such as "127.0.0.1.example.com" is not taken for an
    // address; "127.a.b.c" fails the number check below.
    if (parts.size() != 4 || parts[0] != QLatin1String("127"))
        return false;
    for (const QString &part : parts) {
        bool number = false;
        const int value = part.toInt(&number);
        if (!number || value < 0 || value > 255)
            return false;
    }
    return true;
}

} // namespace

DevServerSettings devServerSettings(const QStringList &arguments, const QString &environment)
{
    DevServerSettings settings;
    QString asked = environment.trimmed();
    QString source = QStringLiteral("KAVRI_DEV_URL");
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--"))
            break;
        if (argument == option) {
            // A missing value is an error even when the variable holds a usable URL.
            if (i + 1 >= arguments.size()) {
                settings.problem = option + QStringLiteral(" needs a URL");
                return settings;
            }
            // The value is consumed here, so it is never read as an option itself, not even "--".
            asked = arguments[++i].trimmed();
            source = option;
        } else if (argument.startsWith(option + QLatin1Char('='))) {
            // The option has 9 characters, so the value starts at 10, past the '='.
            asked = argument.mid(option.size() + 1).trimmed();
            source = option;
        }
    }
    // An empty "--dev-url=" overrides the variable too, which switches the dev server off without
    // a problem.
    if (asked.isEmpty())
        return settings;
    const QUrl url(asked, QUrl::StrictMode);
    const bool web = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    if (!url.isValid() || !web || !isLoopback(url.host())) {
        settings.problem = source + QStringLiteral(": not an http(s) URL on this machine (localhost, 127.0.0.1 "
                                                   "or [::1]): ")
                         + asked;
        return settings;
    }
    settings.url = url;
    return settings;
}

} // namespace Kavri
