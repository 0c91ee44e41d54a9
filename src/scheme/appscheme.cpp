// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/appscheme.h>

#include "app/startupproblems.h"
#include "scheme/appschemehandler.h"
#include "scheme/schemeregistry.h"

#include <QWebEngineProfile>
#include <QWebEngineUrlScheme>

namespace Kavri {

QByteArray AppScheme::name()
{
    return appSchemeName();
}

QString AppScheme::host()
{
    return appSchemeHost();
}

// The path is taken as decoded text, QUrl::setPath's default mode, so a '?' or '#' in it is
// percent-encoded and stays in the path instead of starting a query or fragment. "index.html"
// becomes "/index.html", and an empty path becomes "/".
QUrl AppScheme::url(const QString &path)
{
    QUrl url;
    url.setScheme(QString::fromLatin1(name()));
    url.setHost(host());
    url.setPath(path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path);
    return url;
}

void AppScheme::registerScheme()
{
    registerKavriSchemes();
    // Qt refuses a scheme once its engine started, and says nothing a user
    // would see: tell what the blank window will be.
    if (!isRegistered())
        reportStartupProblem(StartupProblem::SchemeRegisteredLate);
}

bool AppScheme::isRegistered()
{
    // For a scheme it does not know, schemeByName() returns a default one with an empty name, so
    // comparing the names tells whether registration took effect.
    return QWebEngineUrlScheme::schemeByName(name()).name() == name();
}

QByteArray AppScheme::defaultContentSecurityPolicy()
{
    // Qt 5's engine does not know 'wasm-unsafe-eval' and warns of it on every page.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    const QByteArray scripts = "script-src 'self' qrc: 'wasm-unsafe-eval'; ";
#else
    const QByteArray scripts = "script-src 'self' qrc:; ";
#endif
    return "default-src 'self'; " + scripts
         + "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:; "
           "connect-src 'self'; object-src 'none'; base-uri 'self'; form-action 'self'";
}

AppScheme::AppScheme()
    : rootPath(QStringLiteral(":/app"))
    , policy(defaultContentSecurityPolicy())
{
}

void AppScheme::setRoot(const QString &root)
{
    rootPath = root;
}

QString AppScheme::root() const
{
    return rootPath;
}

void AppScheme::setContentSecurityPolicy(const QByteArray &contentSecurityPolicy)
{
    policy = contentSecurityPolicy;
}

QByteArray AppScheme::contentSecurityPolicy() const
{
    return policy;
}

void AppScheme::setHistoryFallback(bool enabled)
{
    fallback = enabled;
}

bool AppScheme::historyFallback() const
{
    return fallback;
}

void AppScheme::install(QWebEngineProfile *profile) const
{
    if (!profile)
        return;
    // A profile keeps its first handler for a scheme and refuses a second, so the old one has to
    // go before the new one is installed.
    if (const QWebEngineUrlSchemeHandler *installed = profile->urlSchemeHandler(name())) {
        auto *previous = const_cast<QWebEngineUrlSchemeHandler *>(installed);
        profile->removeUrlSchemeHandler(previous);
        // A handler of another class, or one with another parent, is unhooked but not deleted,
        // since its owner may still hold it.
        if (qobject_cast<AppSchemeHandler *>(previous) && previous->parent() == profile)
            delete previous;
    }
    // The handler keeps these settings in const members: setters called later have no effect on
    // this profile until install() runs again. As its parent, the profile deletes the handler.
    profile->installUrlSchemeHandler(name(), new AppSchemeHandler(rootPath, policy, fallback, profile));
}

bool AppScheme::isInstalled(const QWebEngineProfile *profile)
{
    return profile && profile->urlSchemeHandler(name());
}

void installAppSchemeIfMissing(QWebEngineProfile *profile)
{
    // A null profile counts as not installed and gets as far as install(), which returns at once.
    if (AppScheme::isRegistered() && !AppScheme::isInstalled(profile))
        AppScheme().install(profile);
}

} // namespace Kavri
