// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "view/pagelifecycle.h"

#include "bridge/documentlife.h"
#include "bridge/webeventdispatch.h"

#include <QWebChannel>
#include <QWebEnginePage>
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QWebEngineNavigationRequest>
#endif

namespace Kavri {

PageLifecycle::PageLifecycle(WebEventDispatch *dispatch, QWebChannel *channel, QObject *parent)
    : QObject(parent)
    , dispatch(dispatch)
    , channel(channel)
{
    // Called from the event loop already, on the document's first client start.
    dispatch->setClientListener([this] {
        if (!this->dispatch)
            return;
        connectedDocument = this->dispatch->documents().current();
        Q_EMIT pageConnected();
    });
    connect(&dispatch->documents(), &DocumentLife::ended, this, &PageLifecycle::ended);
    dispatch->setRefusedFloodListener([this] {
        if (!page)
            return;
        page->setWebChannel(nullptr);
        channelLost = true;
    });
}

void PageLifecycle::watch(QWebEnginePage *watched)
{
    QObject::disconnect(started);
    QObject::disconnect(requested);
    QObject::disconnect(terminated);
    page = watched;
    channelLost = false;
    if (!watched)
        return;
    started = connect(watched, &QWebEnginePage::loadStarted, this, &PageLifecycle::loadStarted);
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Earlier than loadStarted, before anything of the next document exists.
    requested = connect(watched, &QWebEnginePage::navigationRequested, this, [this](QWebEngineNavigationRequest &request) {
        if (request.isMainFrame())
            loadStarted();
    });
#endif
    terminated = connect(watched, &QWebEnginePage::renderProcessTerminated, this, &PageLifecycle::rendererTerminated);
}

void PageLifecycle::loadStarted()
{
    if (!channelLost)
        return;
    channelLost = false;
    if (page && channel)
        page->setWebChannel(channel);
}

void PageLifecycle::rendererTerminated()
{
    channelLost = true;
    if (dispatch)
        dispatch->documents().end(true);
    // Every death is told, also one before the reload after the last had
    // committed a document (then no document ends with it).
    tellGone(true);
}

void PageLifecycle::ended(quint64 document, bool crashed)
{
    const bool wasConnected = document == connectedDocument;
    if (wasConnected)
        connectedDocument = 0;
    // A crash is told by the renderer's death itself.
    if (wasConnected && !crashed)
        tellGone(false);
}

void PageLifecycle::tellGone(bool crashed)
{
    // Never from inside Qt's signal or the page's call: the receiver may delete the view.
    QMetaObject::invokeMethod(this, [this, crashed] { Q_EMIT pageGone(crashed); }, Qt::QueuedConnection);
}

} // namespace Kavri
