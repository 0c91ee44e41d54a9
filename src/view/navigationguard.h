// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_NAVIGATIONGUARD_H
#define KAVRI_NAVIGATIONGUARD_H

#include "security/originpolicy.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>

class QWebEnginePage;
class WebEventDispatch;

namespace Kavri {

class DocumentLife;

/*
 * Watches the main frame's navigations and tells the page's DocumentLife
 * when a new document has committed, and what it is: the one judge of
 * begin and end, which the lifecycle and everything tied to a document
 * follow.
 *
 * A commit shows in the page history's current entry (its index, URL and
 * time): it changes in the same step as the commit, before the new document
 * can send anything. A same-document navigation (history.pushState, a
 * fragment) changes it too, so while a load is under way a change only
 * holds the page: the next contact settles it. A client starting is the new
 * document's; a call from a client already there is the same document
 * renamed, which keeps what it was. A load that finishes settles it as a
 * new document. Outside a load a rename never gives a document access it did
 * not have; one to a refused URL (a navigation Qt did not announce) takes
 * it away at once.
 *
 * From a navigation's start (loadStarted; on Qt 6 navigationRequested, which
 * also comes for a navigation that starts while a load is under way) until a
 * commit or its end, what goes to the page waits: a navigation that is
 * refused, stopped or turns into a download replaces nothing, and the
 * document goes on as it was.
 */
class NavigationGuard : public QObject
{
    Q_OBJECT
public:
    NavigationGuard(WebEventDispatch *dispatch, const QUrl &home, QObject *parent);
    ~NavigationGuard() override;

    void watch(QWebEnginePage *page);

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
    struct Marker
    {
        int index = -1;
        QUrl url;
        QDateTime visited;
        bool operator==(const Marker &other) const
        {
            return index == other.index && url == other.url && visited == other.visited;
        }
    };

    void started();
    void finished(bool ok);
    void changed();
    void contact(int kind);
    Marker marker() const;
    // Whether the history's entry moved since it was last looked at.
    bool moved();
    void committed(const QUrl &url);
    void begin(const QUrl &url);
    void updateHold();
    void refused(const QUrl &url);
    QUrl committedUrl() const;

    QPointer<WebEventDispatch> dispatch;
    DocumentLife *life;
    QPointer<QWebEnginePage> page;
    OriginPolicy rules;
    Marker seen;
    // From a load's start to its end: every contact and delivery looks at the history.
    bool loading = false;
    // A navigation has started and nothing has committed yet.
    bool pending = false;
    // The history moved during a load: a new document, or the same one renamed.
    bool candidate = false;
    QUrl candidateUrl;
    bool restrictNavigation = false;
};

} // namespace Kavri

#endif // KAVRI_NAVIGATIONGUARD_H
