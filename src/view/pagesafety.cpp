// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "view/pagesafety.h"

#include "bridge/documentjudge.h"
#include "bridge/documentlife.h"
#include "security/documentrule.h"
#include "security/navigationrule.h"
#include "security/requestguard.h"
#include "view/navigationguard.h"
#include "view/usergesture.h"
#include "view/webpage.h"

#include <QtCore/QTimer>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QWidget>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QWebEngineNavigationRequest>
#endif

#include <utility>

namespace Kavri {

// Gates what a page may reach outside itself. watch() attaches one page at a time, giving it the
// request interceptor, the scheme policy and a handler for permission requests, plus one for
// navigations where the page is not a WebPage. Verdicts on origins come from the judge and the
// document life; navigationFacts() joins them with the allowed schemes, the restriction and the
// user's gesture for judgeNavigation(). The judge, guard and document life are held by QPointer,
// and a query that needs one already deleted answers false.
PageSafety::PageSafety(DocumentJudge *judge, NavigationGuard *guard, DocumentLife *documents, QWidget *view)
    : QObject(view)
    , judge(judge)
    , guard(guard)
    , documents(documents)
    , view(view)
    , requests(new RequestGuard([this](const QUrl &url) { return allows(url); }, this))
    , gesture(new UserGesture(view))
{
}

PageSafety::~PageSafety()
{
    // The page may outlive the view (a host's page with a parent of its
    // own); the interceptor does not.
    if (page)
        page->setUrlRequestInterceptor(nullptr);
}

void PageSafety::watch(QWebEnginePage *newPage)
{
    // Null on the first call, and also when the earlier page has been deleted since; there is
    // nothing to undo then.
    if (page) {
        // Dropping every connection first keeps a page that is passed in twice from having each
        // request answered twice.
        QObject::disconnect(page, nullptr, this, nullptr);
        if (page != newPage)
            page->setUrlRequestInterceptor(nullptr);
    }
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
    // The view's own page judges its navigations itself.
    if (!dynamic_cast<WebPage *>(newPage))
        watchNavigations(newPage);
}

void PageSafety::watchNavigations(QWebEnginePage *target)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    connect(target, &QWebEnginePage::navigationRequested, this, [this, target](QWebEngineNavigationRequest &request) {
        // Only Load returns early. The other two verdicts reach reject() below, so an address
        // handed to the desktop does not load in the page as well.
        switch (judgeNavigation(navigationFacts(target, request.url(), request.isMainFrame()))) {
        case NavigationVerdict::Load:
            return;
        case NavigationVerdict::OpenExternally:
            openExternally(request.url());
            break;
        case NavigationVerdict::Refuse:
            break;
        }
        request.reject();
    });
#else
    Q_UNUSED(target);
#endif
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
    // Names are kept in lower case, as opensExternally() looks them up: "MailTo" is stored and
    // found as "mailto". An empty name or an engine scheme is ignored without notice.
    if (name.isEmpty() || isEngineScheme(name))
        return;
    externalSchemes.insert(name);
    // With no page yet the set just waits, and watch() applies it later. With one, the first
    // scheme added changes the page's policy at once.
    if (page)
        applySchemePolicy(page);
}

bool PageSafety::opensExternally(const QString &scheme) const
{
    return externalSchemes.contains(scheme.toLower());
}

void PageSafety::setPermissionPolicy(PermissionPolicy policy)
{
    // Replaces any earlier policy. An empty function makes permissionRequested() deny every
    // request.
    permissions = std::move(policy);
}

bool PageSafety::allows(const QUrl &document) const
{
    return judge && judge->policy().allows(document);
}

bool PageSafety::documentAllowed() const
{
    return documents && documents->isAllowed();
}

bool PageSafety::askedByApplication(const QUrl &origin) const
{
    // The Kavri:: prefix is needed: inside the class the plain name finds this one-argument
    // method, which hides the free function.
    return documents && Kavri::askedByApplication(origin, documents->origin(), documents->isAllowed());
}

bool PageSafety::isNavigationRestricted() const
{
    return guard && guard->isNavigationRestricted();
}

bool PageSafety::userGesture() const
{
    return gesture->isActive();
}

NavigationFacts PageSafety::navigationFacts(const QWebEnginePage *target, const QUrl &url, bool mainFrame) const
{
    NavigationFacts facts;
    facts.target = url;
    facts.mainFrame = mainFrame;
    // A scheme with a handler on the page's own profile counts as an engine scheme too, so the
    // answer can differ between pages on different profiles.
    facts.engineScheme = isEngineScheme(url.scheme()) || target->profile()->urlSchemeHandler(url.scheme().toLatin1());
    facts.schemeOpensExternally = opensExternally(url.scheme());
    facts.targetAllowed = allows(url);
    facts.documentAllowed = documentAllowed();
    facts.restricted = isNavigationRestricted();
    facts.userGesture = userGesture();
    return facts;
}

void PageSafety::openExternally(const QUrl &url)
{
    // The lambda holds its own copy of the URL, as the caller's may be gone when the timer fires.
    // With this as context, the call is dropped if this object is deleted first.
    QTimer::singleShot(0, this, [url] { QDesktopServices::openUrl(url); });
}

void PageSafety::permissionRequested(QWebEnginePage *target, const QUrl &origin, QWebEnginePage::Feature feature)
{
    QPointer<QWebEnginePage> alive(target);
    bool granted = false;
    // The policy is asked only for the application's own origin. Otherwise, or with no policy set,
    // granted stays false and the page still gets an explicit denial.
    if (askedByApplication(origin) && permissions) {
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
