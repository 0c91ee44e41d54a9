// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_PAGESAFETY_H
#define KAVRI_PAGESAFETY_H

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>
#include <QWebEnginePage>

#include "security/navigationrule.h"

#include <functional>

namespace Kavri {

class DocumentJudge;
class DocumentLife;
class NavigationGuard;
class RequestGuard;
class UserGesture;

/*
 * What a view's pages may ask of the desktop beyond the bridge: external
 * programs, the system browser, permissions, the application's files. Set
 * on every page the view shows (its own or the host's); the view's own page
 * (WebPage) also asks it about navigations, new windows and dialogs. A
 * host's page is judged where Qt lets a signal do it: its navigations on
 * Qt 6 (navigationRequested), nowhere on Qt 5.
 */
class PageSafety : public QObject
{
public:
    using PermissionPolicy = std::function<bool(const QUrl &origin, QWebEnginePage::Feature feature)>;

    // \a judge: the origin rules; \a documents: the page's documents, whose
    // verdict on the current one is the only one asked here.
    PageSafety(DocumentJudge *judge, NavigationGuard *guard, DocumentLife *documents, QWidget *view);
    ~PageSafety() override;

    void watch(QWebEnginePage *page);

    void allowExternalScheme(const QString &scheme);
    bool opensExternally(const QString &scheme) const;
    void setPermissionPolicy(PermissionPolicy policy);

    // Which documents the bridge answers.
    bool allows(const QUrl &document) const;
    // Whether the bridge answers the document in the page's main frame.
    bool documentAllowed() const;
    // Whether a frame of \a origin is the application's own: of the origin
    // of the main frame's document, which the bridge answers.
    bool askedByApplication(const QUrl &origin) const;
    bool isNavigationRestricted() const;
    bool userGesture() const;
    // What judgeNavigation() needs to know of a navigation in \a page.
    NavigationFacts navigationFacts(const QWebEnginePage *page, const QUrl &target, bool mainFrame) const;
    // After the current call of the page has returned; the desktop's
    // handler may be the host's (QDesktopServices::setUrlHandler).
    void openExternally(const QUrl &url);
    QWidget *dialogParent() const { return view; }

private:
    void permissionRequested(QWebEnginePage *page, const QUrl &origin, QWebEnginePage::Feature feature);
    void applySchemePolicy(QWebEnginePage *page) const;
    void watchNavigations(QWebEnginePage *page);

    QPointer<DocumentJudge> judge;
    QPointer<NavigationGuard> guard;
    QPointer<DocumentLife> documents;
    QPointer<QWidget> view;
    QPointer<QWebEnginePage> page;
    RequestGuard *requests;
    UserGesture *gesture;
    QSet<QString> externalSchemes;
    PermissionPolicy permissions;
};

} // namespace Kavri

#endif // KAVRI_PAGESAFETY_H
