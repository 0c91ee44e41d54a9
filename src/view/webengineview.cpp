// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/webengineview.h>

#include <kavri/appscheme.h>

#include "app/startupproblems.h"
#include "bridge/documentjudge.h"
#include "bridge/webeventdispatch.h"
#include "bulk/blobreader.h"
#include "bulk/bulkbodies.h"
#include "bulk/bulkscheme.h"
#include "pagescript/clientresources.h"
#include "scheme/appschemehandler.h"
#include "view/accessibilityrules.h"
#include "view/crashrecovery.h"
#include "view/documentannouncer.h"
#include "view/navigationguard.h"
#include "view/pagebackground.h"
#include "view/pagefallback.h"
#include "view/pagelifecycle.h"
#include "view/pagesafety.h"
#include "view/titlebarregions.h"
#include "view/webengineview_p.h"
#include "view/webpage.h"
#include "view/windowtitle.h"
#include "view/pagevisibility.h"

#include <QtWebChannel/QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <utility>

namespace {

// Qt WebEngine reads the variable once, when it starts, which a host may
// make happen before its first view: the library sets it as it loads.
struct LinuxAccessibilityDefault
{
    LinuxAccessibilityDefault()
    {
#ifdef Q_OS_LINUX
        const char *const name = "QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY";
        switch (Kavri::linuxAccessibilitySwitch(qEnvironmentVariableIsSet(name), qgetenv(name))) {
        case Kavri::AccessibilitySwitch::Set:
            qputenv(name, "1");
            break;
        case Kavri::AccessibilitySwitch::Remove:
            qunsetenv(name);
            break;
        case Kavri::AccessibilitySwitch::Keep:
            break;
        }
#endif
    }
} linuxAccessibilityDefault;

} // namespace

namespace Kavri {

WebEngineView::WebEngineView(QUrl url, QWidget *parent)
    : WebEngineView(nullptr, std::move(url), parent)
{
}

WebEngineView::WebEngineView(QWebEnginePage *page, QUrl url, QWidget *parent)
    : QWebEngineView(parent), d(std::make_unique<WebEngineViewPrivate>(this))
{
    // Pages load qrc:///kavri/kavri.js; a static link would drop the resource.
    initClientResources();

    // Before any page or profile: later, the scheme can no longer be registered.
    const bool bulk = registerBulkScheme();

    d->channel = new QWebChannel(this);
    d->eventDispatch = new WebEventDispatch(this);
    d->channel->registerObject(QStringLiteral("WebEventDispatch"), d->eventDispatch);
    // Watching before the load: the first document is judged like any other.
    d->judge = new DocumentJudge(&d->eventDispatch->documents(), url, this);
    d->navigationGuard = new NavigationGuard(d->judge, this);
    connect(d->navigationGuard, &NavigationGuard::documentRefused, this, &WebEngineView::bridgeRefused);
    d->lifecycle = new PageLifecycle(d->eventDispatch, d->channel, this);
    connect(d->lifecycle, &PageLifecycle::pageConnected, this, &WebEngineView::pageConnected);
    connect(d->lifecycle, &PageLifecycle::pageGone, this, &WebEngineView::pageGone);
    connect(&d->eventDispatch->outbox(), &Outbox::overflowed, this, &WebEngineView::pushesDropped);
    d->background = new PageBackground(this);
    d->fallback = new PageFallback(
        this, [judge = d->judge](const QUrl &url) { return judge->policy().allows(url); });
    connect(this, &WebEngineView::bridgeRefused, d->fallback, &PageFallback::documentRefused);
    connect(d->fallback, &PageFallback::coveringChanged, d->background, &PageBackground::setCovered);
    d->windowTitle = new WindowTitle(this);
    d->visibility = new PageVisibility(this);
    d->recovery = new CrashRecovery(this);
    connect(d->recovery, &CrashRecovery::unrecovered, d->fallback, &PageFallback::rendererLost);
    // Uploads of large files: the page hands over its blob's URL.
    auto *blobs = new BlobReader(this);
    d->eventDispatch->setBlobReader([blobs](const QString &url, std::size_t limit, WebEventDispatch::BlobDone done) {
        return blobs->read(url, limit, std::move(done));
    });
    if (bulk) {
        WebEventDispatch *const dispatch = d->eventDispatch;
        d->eventDispatch->setBulkOutlet(
            [dispatch](std::string &&utf8) {
                // For the document that holds the page now, at the address it committed with.
                return BulkBodies::instance().keep(std::move(utf8), dispatch->documents().origin(), dispatch);
            },
            [dispatch] { BulkBodies::instance().forget(dispatch); });
    }
    // A menu position from the page is in CSS pixels of the viewport.
    d->eventDispatch->setPagePointMapper(
        [this](const QPointF &point) { return mapToGlobal((point * zoomFactor()).toPoint()); });
    d->safety = new PageSafety(d->judge, d->navigationGuard, &d->eventDispatch->documents(), this);
    if (!page)
        page = new WebPage(d->safety, this);
    else if (!page->parent())
        page->setParent(this);
    QWebEngineView::setPage(page);
    // Before the load, so the page's first script finds the object.
    d->preparePage(this->page());

    // Page menus go through the dispatcher's "context-menu" request instead.
    setContextMenuPolicy(Qt::NoContextMenu);
    load(url);
    // Without the scheme the engine shows nothing at all, and says nothing.
    if (needsMissingScheme(url, QString::fromLatin1(AppScheme::name()), AppScheme::isRegistered())) {
        reportStartupProblem(StartupProblem::SchemeMissing, url.toDisplayString());
        d->fallback->cannotLoad(url, missingSchemeFallbackDetail(url.toDisplayString()));
    }

    setAttribute(Qt::WA_TranslucentBackground, true);

    // First receiver: the host's handlers see the regions already taken in.
    connectSystemEventHandler(this, [view = d.get()](const std::string &eventName, json &parameter) {
        return view->takeTitleBarReport(eventName, parameter);
    });
}

WebEngineView::~WebEngineView()
{
    // The dispatcher outlives this part of the object while QWidget deletes
    // its children; an owned module's destructor must not reach onMessage then.
    QObject::disconnect(d->eventDispatch, nullptr, this, nullptr);
    // Large texts are kept for this view's page, which goes now.
    BulkBodies::instance().forget(d->eventDispatch);
    d->eventDispatch->setBulkOutlet(nullptr, nullptr);
}

void WebEngineView::setPage(QWebEnginePage *page)
{
    QPointer<QWebEnginePage> previous = QWebEngineView::page();
    // Deletes the previous page when it is the view's child.
    QWebEngineView::setPage(page);
    QWebEnginePage *const current = this->page();
    if (previous && previous != current)
        previous->setWebChannel(nullptr); // it no longer speaks for the view
    // Its regions belong to the document that is gone.
    d->titleRects.clear();
    d->preparePage(current);
}

void WebEngineViewPrivate::preparePage(QWebEnginePage *page)
{
    page->settings()->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    // Before the page loads anything: kavri://app/ serves a bundle embedded
    // under :/app unless the host installed its own handler on the profile.
    installAppSchemeIfMissing(page->profile());
    // Each document's first message tells the bridge it exists.
    announceDocuments(page, eventDispatch->documents().announcement());
    page->setWebChannel(channel);
    background->apply();
    navigationGuard->watch(page);
    lifecycle->watch(page);
    safety->watch(page);
    fallback->watch(page);
    windowTitle->watch(page);
    serveBulkBodies(page->profile());
}

void WebEngineView::addEventModule(EventModule *eventModule, Ownership ownership)
{
    d->eventDispatch->addEventModule(eventModule, ownership);
}

void WebEngineView::addEventModule(EventModule *eventModule, Ownership ownership, const QList<QUrl> &origins)
{
    d->eventDispatch->addEventModule(eventModule, ownership, std::vector<QUrl>(origins.begin(), origins.end()));
}

quint64 WebEngineView::droppedPushCount() const
{
    return d->eventDispatch->outbox().droppedCount();
}

void WebEngineView::addSystemEventHandler(QObject *receiver)
{
    QObject::connect(d->eventDispatch, SIGNAL(kavriSystemEvent(const std::string&, json&)),
                     receiver, SLOT(onMessage(const std::string&, json&)));
}

QMetaObject::Connection WebEngineView::connectSystemEventHandler(const QObject *context, SystemEventHandler handler)
{
    // With the view as context the destructor's disconnect covers it too.
    return QObject::connect(d->eventDispatch, &WebEventDispatch::kavriSystemEvent, context ? context : this,
                            std::move(handler));
}

QUrl WebEngineView::applicationUrl() const
{
    return d->judge->home();
}

void WebEngineView::allowOrigin(const QUrl &url)
{
    d->judge->policy().allowOrigin(url);
    d->judge->reconsider();
}

void WebEngineView::allowFileDirectory(const QString &directory)
{
    d->judge->policy().allowFileDirectory(directory);
    d->judge->reconsider();
}

void WebEngineView::setOriginCheckEnabled(bool enabled)
{
    d->judge->policy().setEnabled(enabled);
    d->judge->reconsider();
}

bool WebEngineView::isOriginCheckEnabled() const
{
    return d->judge->policy().isEnabled();
}

void WebEngineView::setNavigationRestricted(bool restricted)
{
    d->navigationGuard->setNavigationRestricted(restricted);
}

bool WebEngineView::isNavigationRestricted() const
{
    return d->navigationGuard->isNavigationRestricted();
}

void WebEngineView::allowExternalScheme(const QString &scheme)
{
    d->safety->allowExternalScheme(scheme);
}

void WebEngineView::setPermissionPolicy(PermissionPolicy policy)
{
    d->safety->setPermissionPolicy(std::move(policy));
}

void WebEngineView::setCrashRecoveryEnabled(bool enabled)
{
    d->recovery->setEnabled(enabled);
}

bool WebEngineView::isCrashRecoveryEnabled() const
{
    return d->recovery->isEnabled();
}

void WebEngineView::setPageFallback(bool enabled, const QString &styleSheet)
{
    if (!styleSheet.isNull())
        d->fallback->setStyleSheet(styleSheet);
    d->fallback->setFallbackEnabled(enabled);
}

bool WebEngineView::isPageFallbackEnabled() const
{
    return d->fallback->isFallbackEnabled();
}

void WebEngineView::setWindowTitleFollowsPage(bool follows)
{
    d->windowTitle->setEnabled(follows);
}

bool WebEngineView::windowTitleFollowsPage() const
{
    return d->windowTitle->isEnabled();
}

bool WebEngineView::checkTitleBar(QPoint pos)
{
    // The page that reported the regions is not what the user sees now.
    if (d->fallback->isVisible())
        return d->fallback->isTitleBar(pos);
    return matchTitleBar(d->titleRects, mapFromGlobal(pos));
}

bool WebEngineView::checkMaximizeButton(QPoint pos)
{
    if (d->fallback->isVisible())
        return false;
    // Asked on every hit test; most pages mark no button, so no mapping then.
    if (d->maximizeButton.isEmpty())
        return false;
    return matchMaximizeButton(d->titleRects, d->maximizeButton, mapFromGlobal(pos));
}

bool WebEngineViewPrivate::takeTitleBarReport(const std::string &eventName, json &parameter)
{
    if (eventName != "titlebar-hover")
        return false;
    return parseTitleBarRegions(parameter, titleRects, &maximizeButton);
}

} // namespace Kavri
