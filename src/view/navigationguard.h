// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_NAVIGATIONGUARD_H
#define KAVRI_NAVIGATIONGUARD_H

#include "bridge/committracker.h"
#include "security/originpolicy.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>

class QWebEnginePage;

namespace Kavri {

class WebEventDispatch;

class DocumentLife;

/*
 * Feeds the main frame's navigations and the history's current entry to the
 * CommitTracker, which begins and ends the page's documents: the one judge
 * that the lifecycle and everything tied to a document follow. Its own part
 * is what a refused document costs the page: with restricted navigation it
 * is turned back (on Qt 6 refused before it loads), and documentRefused()
 * tells the host.
 */
class NavigationGuard : public QObject
{
    Q_OBJECT
public:
    NavigationGuard(WebEventDispatch *dispatch, const QUrl &home, QObject *parent);
    ~NavigationGuard() override;

    void watch(QWebEnginePage *page);

    // The URL the view was made for: its origin is the application's own.
    const QUrl &home() const { return homeUrl; }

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
    CommitTracker::Entry entry() const;
    void refused(const QUrl &url);

    QPointer<WebEventDispatch> dispatch;
    DocumentLife *life;
    QPointer<QWebEnginePage> page;
    QUrl homeUrl;
    OriginPolicy rules;
    CommitTracker tracker;
    bool restrictNavigation = true;
};

} // namespace Kavri

#endif // KAVRI_NAVIGATIONGUARD_H
