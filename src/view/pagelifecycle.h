// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_PAGELIFECYCLE_H
#define KAVRI_PAGELIFECYCLE_H

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QWebChannel;
class QWebEnginePage;
class WebEventDispatch;

namespace Kavri {

/*
 * Follows the page's documents for the view: a client connecting, the page
 * going (a new load, or a dead renderer), and recovery from a dead renderer.
 *
 * Qt does not hand a renderer started after a crash the channel's transport,
 * so the bridge would never come back; setting the page's web channel again
 * when the next load starts gives it one, with the same dispatcher and
 * modules. Until then the dispatcher drops pushes and answers. This is the
 * one place that sets the channel again.
 */
class PageLifecycle : public QObject
{
    Q_OBJECT
public:
    PageLifecycle(WebEventDispatch *dispatch, QWebChannel *channel, QObject *parent);

    void watch(QWebEnginePage *page);

Q_SIGNALS:
    void pageConnected();
    void pageGone(bool crashed);

private:
    void loadStarted();
    void rendererTerminated();
    void gone(bool crashed);

    QPointer<WebEventDispatch> dispatch;
    QPointer<QWebChannel> channel;
    QPointer<QWebEnginePage> page;
    QMetaObject::Connection started;
    QMetaObject::Connection terminated;
    bool connected = false;
    bool rendererDead = false;
};

} // namespace Kavri

#endif // KAVRI_PAGELIFECYCLE_H
