// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "view/pagelifecycle.h"

#include "bridge/webeventdispatch.h"

#include <QWebChannel>
#include <QWebEnginePage>

namespace Kavri {

PageLifecycle::PageLifecycle(WebEventDispatch *dispatch, QWebChannel *channel, QObject *parent)
    : QObject(parent)
    , dispatch(dispatch)
    , channel(channel)
{
    dispatch->setClientListener([this] {
        connected = true;
        Q_EMIT pageConnected();
    });
}

void PageLifecycle::watch(QWebEnginePage *watched)
{
    QObject::disconnect(started);
    QObject::disconnect(terminated);
    if (page && page != watched && connected)
        gone(false);
    page = watched;
    rendererDead = false;
    if (dispatch)
        dispatch->setRendererGone(false);
    if (!watched)
        return;
    started = connect(watched, &QWebEnginePage::loadStarted, this, &PageLifecycle::loadStarted);
    terminated = connect(watched, &QWebEnginePage::renderProcessTerminated, this, &PageLifecycle::rendererTerminated);
}

void PageLifecycle::loadStarted()
{
    if (rendererDead) {
        rendererDead = false;
        if (page && channel)
            page->setWebChannel(channel);
        if (dispatch)
            dispatch->setRendererGone(false);
        return;
    }
    if (connected)
        gone(false);
}

void PageLifecycle::rendererTerminated()
{
    rendererDead = true;
    if (dispatch)
        dispatch->setRendererGone(true);
    gone(true);
}

void PageLifecycle::gone(bool crashed)
{
    const bool wasConnected = connected;
    connected = false;
    if (dispatch)
        dispatch->forgetPage();
    // A crash is told even before any client had connected.
    if (wasConnected || crashed)
        Q_EMIT pageGone(crashed);
}

} // namespace Kavri
