// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_DOCUMENTLIFE_H
#define KAVRI_DOCUMENTLIFE_H

#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <functional>

namespace Kavri {

/*
 * The documents of one page as the bridge sees them, and the one place that
 * decides when a document begins and when it ends. A document begins when
 * it has committed in the main frame and is judged once, by the URL it
 * committed with; later renames (history.pushState) do not change what it
 * is. It ends when the next document begins or its renderer is gone.
 * Everything tied to a document (deferred answers, pushes, menus) carries
 * its id and follows these signals.
 *
 * While held (a navigation is under way and its outcome is not known yet)
 * what goes to the page waits; each contact from the page, and each delivery
 * while the watcher asks for it, is first shown to the watcher (the
 * DocumentJudge), which may settle the outcome then.
 *
 * Each new main-frame document announces itself before any script of its
 * own runs (the view injects a script at document creation that sends
 * announcement() as its first message): the one sign that cannot come late
 * or be missed, since the page's messages travel behind it. The text holds a
 * key no page script can read, so a page cannot announce a document that
 * did not begin.
 *
 * A life without a watcher holds one open document, so that a dispatcher
 * without a view answers everything.
 */
class DocumentLife : public QObject
{
    Q_OBJECT
public:
    // Created: the announcement of a new document.
    enum class Contact { Created, ClientStart, Message, Delivery };

    explicit DocumentLife(QObject *parent = nullptr);

    // 0 while there is no document.
    quint64 current() const { return document; }
    // The URL the current document committed with.
    QUrl origin() const { return committed; }
    bool isAllowed() const { return document != 0 && allowed; }
    bool isHeld() const { return held; }
    // Whether deliveries may leave now.
    bool isOpen() const { return isAllowed() && !held; }

    // Ends the current document, if any, and starts the next one.
    void begin(const QUrl &url, bool allowed);
    void end(bool crashed);
    // The current document judged again, after the rules changed.
    void judge(bool allowed);
    void setHeld(bool held);

    // Shown every contact, and every delivery while watchDeliveries is on.
    void setWatcher(std::function<void(Contact)> watcher);
    void setWatchDeliveries(bool on) { watchingDeliveries = on; }
    void contact(Contact kind);

    // The document's client has started; true the first time per document.
    bool clientStarted();

    // What a new document's creation script sends, through sysmsgToQt.
    const QString &announcement() const { return announcementText; }
    bool isAnnouncement(const QString &text) const { return text == announcementText; }

Q_SIGNALS:
    // Emitted directly, in this order, whenever a document goes or comes.
    void ended(quint64 document, bool crashed);
    void began(quint64 document);
    // The verdict or the hold changed.
    void accessChanged();

private:
    quint64 document = 1;
    quint64 lastDocument = 1;
    QUrl committed;
    bool allowed = true;
    bool held = false;
    bool clientSeen = false;
    bool watchingDeliveries = false;
    std::function<void(Contact)> watcher;
    QString announcementText;
};

} // namespace Kavri

#endif // KAVRI_DOCUMENTLIFE_H
