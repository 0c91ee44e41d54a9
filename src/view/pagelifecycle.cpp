// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "view/pagelifecycle.h"

#include "bridge/documentlife.h"
#include "bridge/webeventdispatch.h"

#include <QWebChannel>
#include <QWebEnginePage>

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
}

void PageLifecycle::watch(QWebEnginePage *watched)
{
    QObject::disconnect(started);
    QObject::disconnect(terminated);
    page = watched;
    rendererDead = false;
    if (!watched)
        return;
    started = connect(watched, &QWebEnginePage::loadStarted, this, &PageLifecycle::loadStarted);
    terminated = connect(watched, &QWebEnginePage::renderProcessTerminated, this, &PageLifecycle::rendererTerminated);
}

void PageLifecycle::loadStarted()
{
    if (!rendererDead)
        return;
    rendererDead = false;
    if (page && channel)
        page->setWebChannel(channel);
}

void PageLifecycle::rendererTerminated()
{
    rendererDead = true;
    if (dispatch)
        dispatch->documents().end(true);
}

void PageLifecycle::ended(quint64 document, bool crashed)
{
    const bool wasConnected = document == connectedDocument;
    if (wasConnected)
        connectedDocument = 0;
    // A crash is told even before any client had connected.
    if (!wasConnected && !crashed)
        return;
    // Never from inside Qt's signal or the page's call: the receiver may delete the view.
    QMetaObject::invokeMethod(this, [this, crashed] { Q_EMIT pageGone(crashed); }, Qt::QueuedConnection);
}

} // namespace Kavri
