// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_PAGELIFECYCLE_H
#define KAVRI_PAGELIFECYCLE_H

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QWebChannel;
class QWebEnginePage;

namespace Kavri {

class WebEventDispatch;

/*
 * Tells the view what the page's DocumentLife decided: a document's client
 * connected, a document gone. It decides nothing about documents itself,
 * apart from the one fact only the page knows: its renderer died, which
 * ends the document at once.
 *
 * Every signal is emitted from the event loop, after the call that caused
 * it has returned, and last: a receiver may delete the view.
 *
 * Qt does not hand a renderer started after a crash the channel's transport,
 * so the bridge would never come back; setting the page's web channel again
 * when the next load starts gives it one, with the same dispatcher and
 * modules. This is the one place that sets the channel again. It also
 * takes the channel away from a refused document that keeps calling (its
 * replies would pile up in the host for a renderer that does not read them),
 * and gives it back when the next navigation starts.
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
    void ended(quint64 document, bool crashed);
    void tellGone(bool crashed);

    QPointer<WebEventDispatch> dispatch;
    QPointer<QWebChannel> channel;
    QPointer<QWebEnginePage> page;
    QMetaObject::Connection started;
    QMetaObject::Connection requested;
    QMetaObject::Connection terminated;
    // The document whose client connected, told as gone when it ends.
    quint64 connectedDocument = 0;
    // The channel must be set again when the next navigation starts.
    bool channelLost = false;
};

} // namespace Kavri

#endif // KAVRI_PAGELIFECYCLE_H
