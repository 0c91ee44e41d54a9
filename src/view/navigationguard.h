// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_NAVIGATIONGUARD_H
#define KAVRI_NAVIGATIONGUARD_H

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>

class QWebEnginePage;

namespace Kavri {

class DocumentJudge;

/*
 * Feeds the main frame's navigations to the DocumentJudge, which begins and
 * ends the page's documents: the one judge that the bridge, the lifecycle
 * and everything tied to a document follow. Its own part is what a refused
 * document costs the page: with restricted navigation it is turned back (on
 * Qt 6 refused before it loads), and documentRefused() tells the host.
 */
class NavigationGuard : public QObject
{
    Q_OBJECT
public:
    NavigationGuard(DocumentJudge *judge, QObject *parent);

    void watch(QWebEnginePage *page);

    void setNavigationRestricted(bool restricted) { restrictNavigation = restricted; }
    bool isNavigationRestricted() const { return restrictNavigation; }

Q_SIGNALS:
    // Queued: it may come from inside a call of the page.
    void documentRefused(const QUrl &url);

private:
    void refused(const QUrl &url);

    QPointer<DocumentJudge> judge;
    QPointer<QWebEnginePage> page;
    bool restrictNavigation = true;
};

} // namespace Kavri

#endif // KAVRI_NAVIGATIONGUARD_H
