// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/webengineview.h>

#include "bridge/webeventdispatch.h"
#include "bulk/blobreader.h"
#include "bulk/bulkbodies.h"
#include "bulk/bulkscheme.h"
#include "pagescript/clientresources.h"
#include "scheme/appschemehandler.h"
#include "view/crashrecovery.h"
#include "view/navigationguard.h"
#include "view/pagebackground.h"
#include "view/pagefallback.h"
#include "view/pagelifecycle.h"
#include "view/pagesafety.h"
#include "view/titlebarregions.h"
#include "view/webpage.h"

#include <QtWebChannel/QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <utility>

WebEngineView::WebEngineView(QUrl url, QWidget *parent)
    : WebEngineView(nullptr, std::move(url), parent)
{
}

WebEngineView::WebEngineView(QWebEnginePage *page, QUrl url, QWidget *parent)
    : QWebEngineView(parent)
{
    // Pages load qrc:///kavri/kavri.js; a static link would drop the resource.
    Kavri::initClientResources();

    // Before any page or profile: later, the scheme can no longer be registered.
    const bool bulk = Kavri::registerBulkScheme();

    channel = new QWebChannel(this);
    eventDispatch = new WebEventDispatch(this);
    channel->registerObject(QStringLiteral("WebEventDispatch"), eventDispatch);
    // Watching before the load: the first document is judged like any other.
    navigationGuard = new Kavri::NavigationGuard(eventDispatch, url, this);
    connect(navigationGuard, &Kavri::NavigationGuard::documentRefused, this, &WebEngineView::bridgeRefused);
    lifecycle = new Kavri::PageLifecycle(eventDispatch, channel, this);
    connect(lifecycle, &Kavri::PageLifecycle::pageConnected, this, &WebEngineView::pageConnected);
    connect(lifecycle, &Kavri::PageLifecycle::pageGone, this, &WebEngineView::pageGone);
    connect(&eventDispatch->outbox(), &Kavri::Outbox::overflowed, this, &WebEngineView::pushesDropped);
    background = new Kavri::PageBackground(this);
    fallback = new Kavri::PageFallback(
        this, [this](const QUrl &url) { return navigationGuard->policy().allows(url); });
    connect(this, &WebEngineView::bridgeRefused, fallback, &Kavri::PageFallback::documentRefused);
    connect(fallback, &Kavri::PageFallback::coveringChanged, background, &Kavri::PageBackground::setCovered);
    recovery = new Kavri::CrashRecovery(this);
    connect(recovery, &Kavri::CrashRecovery::unrecovered, fallback, &Kavri::PageFallback::rendererLost);
    // Uploads of large files: the page hands over its blob's URL.
    auto *blobs = new Kavri::BlobReader(this);
    eventDispatch->setBlobReader([blobs](const QString &url, std::size_t limit, WebEventDispatch::BlobDone done) {
        return blobs->read(url, limit, std::move(done));
    });
    if (bulk) {
        WebEventDispatch *const dispatch = eventDispatch;
        eventDispatch->setBulkOutlet(
            [dispatch](std::string &&utf8) {
                // For the document that holds the page now, at the address it committed with.
                return Kavri::BulkBodies::instance().keep(std::move(utf8), dispatch->documents().origin(), dispatch);
            },
            [dispatch] { Kavri::BulkBodies::instance().forget(dispatch); });
    }
    // A menu position from the page is in CSS pixels of the viewport.
    eventDispatch->setPagePointMapper(
        [this](const QPointF &point) { return mapToGlobal((point * zoomFactor()).toPoint()); });
    safety = new Kavri::PageSafety(
        navigationGuard,
        [dispatch = QPointer<WebEventDispatch>(eventDispatch)] {
            if (!dispatch)
                return true;
            const Kavri::DocumentLife &documents = dispatch->documents();
            return documents.current() != 0 && !documents.isAllowed();
        },
        this);
    if (!page)
        page = new Kavri::WebPage(safety, this);
    else if (!page->parent())
        page->setParent(this);
    QWebEngineView::setPage(page);
    // Before the load, so the page's first script finds the object.
    preparePage(this->page());

    // Page menus go through the dispatcher's "context-menu" request instead.
    setContextMenuPolicy(Qt::NoContextMenu);
    load(url);

    setAttribute(Qt::WA_TranslucentBackground, true);

    // First receiver: the host's handlers see the regions already taken in.
    addSystemEventHandle(this);
}

WebEngineView::~WebEngineView()
{
    // The dispatcher outlives this part of the object while QWidget deletes
    // its children; an owned module's destructor must not reach onMessage then.
    QObject::disconnect(eventDispatch, nullptr, this, nullptr);
    // Large texts are kept for this view's page, which goes now.
    Kavri::BulkBodies::instance().forget(eventDispatch);
    eventDispatch->setBulkOutlet(nullptr, nullptr);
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
    titleRects.clear();
    preparePage(current);
}

void WebEngineView::preparePage(QWebEnginePage *page)
{
    page->settings()->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    // Before the page loads anything: kavri://app/ serves a bundle embedded
    // under :/app unless the host installed its own handler on the profile.
    Kavri::installAppSchemeIfMissing(page->profile());
    page->setWebChannel(channel);
    background->apply();
    navigationGuard->watch(page);
    lifecycle->watch(page);
    safety->watch(page);
    fallback->watch(page);
    Kavri::serveBulkBodies(page->profile());
}

void WebEngineView::addEventModule(EventModule *eventModule, bool deleted)
{
    eventDispatch->registerModule(eventModule, deleted);
}

void WebEngineView::addEventModule(EventModule *eventModule, bool deleted, const QList<QUrl> &origins)
{
    eventDispatch->registerModule(eventModule, deleted, std::vector<QUrl>(origins.begin(), origins.end()));
}

quint64 WebEngineView::droppedPushCount() const
{
    return eventDispatch->outbox().droppedCount();
}

void WebEngineView::addSystemEventHandle(QObject *receiver)
{
    QObject::connect(eventDispatch, SIGNAL(kavriSystemEvent(const std::string&, json&)),
                     receiver, SLOT(onMessage(const std::string&, json&)));
}

QMetaObject::Connection WebEngineView::connectSystemEventHandler(const QObject *context, SystemEventHandler handler)
{
    // With the view as context the destructor's disconnect covers it too.
    return QObject::connect(eventDispatch, &WebEventDispatch::kavriSystemEvent, context ? context : this,
                            std::move(handler));
}

QUrl WebEngineView::applicationUrl() const
{
    return navigationGuard->home();
}

void WebEngineView::allowOrigin(const QUrl &url)
{
    navigationGuard->policy().allowOrigin(url);
    navigationGuard->reconsider();
}

void WebEngineView::allowFileDirectory(const QString &directory)
{
    navigationGuard->policy().allowFileDirectory(directory);
    navigationGuard->reconsider();
}

void WebEngineView::setOriginCheckEnabled(bool enabled)
{
    navigationGuard->policy().setEnabled(enabled);
    navigationGuard->reconsider();
}

bool WebEngineView::isOriginCheckEnabled() const
{
    return navigationGuard->policy().isEnabled();
}

void WebEngineView::setNavigationRestricted(bool restricted)
{
    navigationGuard->setNavigationRestricted(restricted);
}

bool WebEngineView::isNavigationRestricted() const
{
    return navigationGuard->isNavigationRestricted();
}

void WebEngineView::allowExternalScheme(const QString &scheme)
{
    safety->allowExternalScheme(scheme);
}

void WebEngineView::setPermissionPolicy(PermissionPolicy policy)
{
    safety->setPermissionPolicy(std::move(policy));
}

void WebEngineView::setCrashRecoveryEnabled(bool enabled)
{
    recovery->setEnabled(enabled);
}

bool WebEngineView::isCrashRecoveryEnabled() const
{
    return recovery->isEnabled();
}

void WebEngineView::setPageFallback(bool enabled, const QString &styleSheet)
{
    if (!styleSheet.isNull())
        fallback->setStyleSheet(styleSheet);
    fallback->setFallbackEnabled(enabled);
}

bool WebEngineView::isPageFallbackEnabled() const
{
    return fallback->isFallbackEnabled();
}

bool WebEngineView::checkTitleBar(QPoint pos)
{
    // The page that reported the regions is not what the user sees now.
    if (fallback->isVisible())
        return fallback->isTitleBar(pos);
    return Kavri::matchTitleBar(titleRects, mapFromGlobal(pos));
}

bool WebEngineView::checkMaximizeButton(QPoint pos)
{
    if (fallback->isVisible())
        return false;
    // Asked on every hit test; most pages mark no button, so no mapping then.
    if (maximizeButton.isEmpty())
        return false;
    return Kavri::matchMaximizeButton(titleRects, maximizeButton, mapFromGlobal(pos));
}

bool WebEngineView::onMessage(const std::string &eventName, json &parameter)
{
    if (eventName != "titlebar-hover")
        return false;
    return Kavri::parseTitleBarRegions(parameter, titleRects, &maximizeButton);
}

bool WebEngineView::eventFilter(QObject *, QEvent *)
{
    return false;
}

void WebEngineView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}

void WebEngineView::updateRect(int)
{
}
