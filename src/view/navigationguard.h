// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_NAVIGATIONGUARD_H
#define KAVRI_NAVIGATIONGUARD_H

#include "security/originpolicy.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>

class QWebEnginePage;
class WebEventDispatch;

namespace Kavri {

/*
 * Follows the main frame's navigations and tells the dispatcher whether the
 * document in it may use the bridge.
 *
 * The committed URL is the page history's current entry: it changes in the
 * same step as the commit, before the new document can send anything. From
 * loadStarted (on Qt 6 from navigationRequested, which also comes for a
 * navigation that starts while a load is under way) until the navigation
 * has committed (or finished) the
 * dispatcher is held: pushes wait, and each message is judged on both the
 * history's entry and the page's reported URL, which trails it by an event
 * for renderer-initiated navigations and leads it for the host's own loads.
 * Once settled, the verdict is a flag that messages only read. URL and title
 * changes outside such a span (Qt 5 announces no navigation that starts
 * while a load is still under way) are reviewed as well.
 */
class NavigationGuard : public QObject
{
    Q_OBJECT
public:
    NavigationGuard(WebEventDispatch *dispatch, const QUrl &home, QObject *parent);

    void watch(QWebEnginePage *page);

    ~NavigationGuard() override;

    OriginPolicy &policy() { return rules; }
    const OriginPolicy &policy() const { return rules; }
    // Judges the current document again after the rules changed.
    void reconsider();

    void setNavigationRestricted(bool restricted) { restrictNavigation = restricted; }
    bool isNavigationRestricted() const { return restrictNavigation; }

Q_SIGNALS:
    // Queued: it may come from inside a call of the page.
    void documentRefused(const QUrl &url);

private:
    void started();
    void finished();
    void urlChanged(const QUrl &url);
    void review();
    bool check();
    QUrl committedUrl() const;
    void settle(const QUrl &committed);

    QPointer<WebEventDispatch> dispatch;
    QPointer<QWebEnginePage> page;
    OriginPolicy rules;
    QUrl shownUrl;
    QUrl judgedUrl;
    // The history's entry when the navigation started: a change is its commit.
    QUrl startUrl;
    int startIndex = -1;
    bool navigating = false;
    // Judged only when the load has finished: see review().
    bool waitForFinish = false;
    bool restrictNavigation = true;
};

} // namespace Kavri

#endif // KAVRI_NAVIGATIONGUARD_H
