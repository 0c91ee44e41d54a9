// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_DOCUMENTJUDGE_H
#define KAVRI_DOCUMENTJUDGE_H

#include "bridge/committracker.h"
#include "security/originpolicy.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>

class QWebEnginePage;

namespace Kavri {

class DocumentLife;

/*
 * The one judge of a page's main-frame documents: which document is
 * current, from the moment it exists, and whether the bridge answers it.
 * The view feeds it the engine's events for the page it shows (a load
 * starting and finishing, the URL, title or progress changing); the
 * document's own announcement and every contact come through the bridge's
 * DocumentLife, which asks only this judge. Its rules are CommitTracker's;
 * its part is to give them the main frame's current history entry, read
 * from the engine at each event and each contact: a commit shows there in
 * the step that makes the document, before Qt has told anyone of it, so a
 * document that calls at once is judged by what it is and not by what
 * Qt's signals said last.
 *
 * The origin rules live here too; PageSafety, the fallback and the
 * request guard ask them through policy().
 */
class DocumentJudge : public QObject
{
    Q_OBJECT
public:
    DocumentJudge(DocumentLife *life, const QUrl &home, QObject *parent);
    ~DocumentJudge() override;

    // A new page to judge (or none): whatever it holds is judged afresh.
    void follow(QWebEnginePage *page);

    // The engine's events for the followed page.
    void loadStarted();
    void loadFinished(bool ok);
    void pageChanged();

    // The URL the view was made for: its origin is the application's own.
    const QUrl &home() const { return homeUrl; }
    OriginPolicy &policy() { return rules; }
    const OriginPolicy &policy() const { return rules; }
    // Judges the current document again after the rules changed.
    void reconsider();

Q_SIGNALS:
    // Emitted directly as a refused document begins (or an admitted one is
    // refused later), possibly from inside a call of the page.
    void documentRefused(const QUrl &url);

private:
    CommitTracker::Entry entry() const;

    QPointer<DocumentLife> life;
    QPointer<QWebEnginePage> page;
    QUrl homeUrl;
    OriginPolicy rules;
    CommitTracker tracker;
};

} // namespace Kavri

#endif // KAVRI_DOCUMENTJUDGE_H
