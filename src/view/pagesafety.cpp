// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "view/pagesafety.h"

#include "security/documentrule.h"
#include "security/navigationrule.h"
#include "security/requestguard.h"
#include "view/navigationguard.h"
#include "view/usergesture.h"

#include <QtCore/QTimer>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QWidget>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <utility>

namespace Kavri {

PageSafety::PageSafety(NavigationGuard *guard, QWidget *view)
    : QObject(view)
    , guard(guard)
    , view(view)
    , requests(new RequestGuard([this](const QUrl &url) { return allows(url); }, this))
    , gesture(new UserGesture(view))
{
}

void PageSafety::watch(QWebEnginePage *newPage)
{
    if (page)
        QObject::disconnect(page, nullptr, this, nullptr);
    page = newPage;
    if (!newPage)
        return;
    // Replaces an interceptor the host set on the page itself; one on the
    // profile runs before this one.
    newPage->setUrlRequestInterceptor(requests);
    applySchemePolicy(newPage);
    QWebEnginePage *const watched = newPage;
    connect(newPage, &QWebEnginePage::featurePermissionRequested, this,
            [this, watched](const QUrl &origin, QWebEnginePage::Feature feature) {
                permissionRequested(watched, origin, feature);
            });
}

void PageSafety::applySchemePolicy(QWebEnginePage *target) const
{
    // With no scheme allowed, Qt itself refuses every external program; with
    // some, it asks the page's acceptNavigationRequest, on a user gesture only.
    target->settings()->setUnknownUrlSchemePolicy(externalSchemes.isEmpty()
                                                      ? QWebEngineSettings::DisallowUnknownUrlSchemes
                                                      : QWebEngineSettings::AllowUnknownUrlSchemesFromUserInteraction);
}

void PageSafety::allowExternalScheme(const QString &scheme)
{
    const QString name = scheme.toLower();
    if (name.isEmpty() || Kavri::isEngineScheme(name))
        return;
    externalSchemes.insert(name);
    if (page)
        applySchemePolicy(page);
}

bool PageSafety::opensExternally(const QString &scheme) const
{
    return externalSchemes.contains(scheme.toLower());
}

void PageSafety::setPermissionPolicy(PermissionPolicy policy)
{
    permissions = std::move(policy);
}

bool PageSafety::allows(const QUrl &document) const
{
    return guard && guard->policy().allows(document);
}

bool PageSafety::documentAllowed(const QWebEnginePage *target) const
{
    QWebEngineHistory *history = target->history();
    const int index = history->currentItemIndex();
    const QUrl committed = index >= 0 && index < history->count() ? history->itemAt(index).url() : QUrl();
    return allows(committed) && allows(target->url());
}

bool PageSafety::isNavigationRestricted() const
{
    return guard && guard->isNavigationRestricted();
}

bool PageSafety::userGesture() const
{
    return gesture->isActive();
}

bool PageSafety::isEngineScheme(const QWebEnginePage *target, const QString &scheme) const
{
    return Kavri::isEngineScheme(scheme) || target->profile()->urlSchemeHandler(scheme.toLatin1());
}

void PageSafety::openExternally(const QUrl &url)
{
    QTimer::singleShot(0, this, [url] { QDesktopServices::openUrl(url); });
}

void PageSafety::permissionRequested(QWebEnginePage *target, const QUrl &origin, QWebEnginePage::Feature feature)
{
    QPointer<QWebEnginePage> alive(target);
    bool granted = false;
    if (askedByApplication(origin, target->url(), documentAllowed(target)) && permissions) {
        // A copy: the host may set another policy from inside this one.
        const PermissionPolicy ask = permissions;
        granted = ask(origin, feature);
    }
    // The host's policy may have deleted the page.
    if (alive)
        alive->setFeaturePermission(origin, feature,
                                    granted ? QWebEnginePage::PermissionGrantedByUser
                                            : QWebEnginePage::PermissionDeniedByUser);
}

} // namespace Kavri
