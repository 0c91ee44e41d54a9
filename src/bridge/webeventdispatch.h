// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_WEBEVENTDISPATCH_H
#define KAVRI_WEBEVENTDISPATCH_H

#include <kavri/deferredreply.h>
#include <kavri/eventmodule.h>

#include "bulk/uploadstore.h"

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QMenu;

namespace Kavri {
class ReplyRoute;
}

/*
 * The object a page reaches through its web channel as "WebEventDispatch".
 * It routes the page's requests to modules by name, carries the modules'
 * pushes back as signalToWeb, and re-emits system events as kavriSystemEvent.
 * A context menu is filled during its request and shown once the reply {}
 * has left; its closing is pushed as "context-menu-closed" with the chosen
 * action. A request whose module took its DeferredReply is answered {"deferred":id}
 * at once, and its answer follows later as replyToWeb.
 * Every public slot is callable from the page, so none of them trusts its
 * arguments and no exception leaves them.
 */
class WebEventDispatch : public QObject
{
    Q_OBJECT
    // Read by every channel client as it starts: the sign that a page's
    // client has connected. 2: replies may be deferred.
    Q_PROPERTY(int bridgeVersion READ bridgeVersion CONSTANT)
public:
    explicit WebEventDispatch(QObject *parent);
    ~WebEventDispatch() override;

    // Pushes text to the page of every live dispatcher, oldest first.
    static void emitToAll(const QString &text);

    // Maps a point in page coordinates to a global one for the context menu;
    // without a mapper the parent widget's coordinates are the page's.
    void setPagePointMapper(std::function<QPoint(const QPointF &)> mapper);

    // DeferredReply::take: the reply of the request whose envelope this is,
    // among those in progress on the GUI thread.
    static DeferredReply takeReply(json &envelope);
    // Answers deferred request id with {member: value}; called on this
    // dispatcher's thread by the reply's route.
    void settleDeferred(quint64 id, const char *member, json value);

    // Whether the document in the page may use the bridge. The view works it
    // out once per navigation; every message only reads it. A refused
    // document gets "origin not allowed", false, and no pushes; while held
    // (a navigation is under way) the access check answers each message and
    // pushes wait for the verdict on the document that commits. A dispatcher
    // without a view is open.
    enum class PageAccess { Allowed, Held, Refused };
    void setPageAccess(PageAccess access);
    PageAccess pageAccess() const { return access; }
    // Asked while held: whether the page may have this message now. It may
    // settle the access in passing.
    void setAccessCheck(std::function<bool()> check) { accessCheck = std::move(check); }

    int bridgeVersion();
    // Called on a later turn once a page's client has started and can
    // receive pushes (it subscribed to signalToWeb, or made a call).
    void setClientListener(std::function<void()> listener) { clientListener = std::move(listener); }
    // The page that asked has gone: its deferred answers go nowhere, and
    // the uploads it did not finish are dropped.
    void forgetPage();
    // Where large texts for the page are kept (keep gives the notice, or a
    // null text to send the text itself), and dropped when its document ends.
    void setBulkOutlet(std::function<QString(const QString &)> keep, std::function<void()> forget)
    {
        bulkKeep = std::move(keep);
        bulkForget = std::move(forget);
    }
    // Bytes all unfinished uploads may hold together.
    void setUploadLimit(std::size_t bytes) { uploads.setLimit(bytes); }
    // Starts reading a blob: URL the page made, of at most `limit` bytes,
    // and calls back later with the bytes or an error; false, with nothing
    // started, when the URL is not the page's to give.
    using BlobDone = std::function<void(std::vector<std::uint8_t> *bytes, const char *error)>;
    void setBlobReader(std::function<bool(const QString &url, std::size_t limit, BlobDone done)> reader)
    {
        blobReader = std::move(reader);
    }
    // While the renderer is dead, pushes and answers are dropped instead of
    // piling up in Qt's queue for a page that is not there.
    void setRendererGone(bool gone) { rendererGone = gone; }

    // Every push to this dispatcher's page goes through here.
    void pushToPage(const QString &text);
    // The host's registration; the slot of the same name is the page's.
    void registerModule(EventModule *eventModule, bool deleted);

Q_SIGNALS:
    void signalToWeb(const QString &json);
    bool kavriSystemEvent(const std::string &eventName, json &parameter);
    // The answer to a deferred request: {"data":...,"deferred":id},
    // {"deferred":id,"error":...} or {"deferred":id}.
    void replyToWeb(const QString &json);

public Q_SLOTS:
    QString msgToQt(const QString &msg);
    bool sysmsgToQt(const QString &msg);
    void addEventModule(EventModule *eventModule, bool deleted = true);
    // Newer slots come last, so that the older ones keep their indices.
    // msgToQt of the text in the swapped form ('"' and '\\' traded for
    // U+E000 and U+E001), which Qt 6's channel reads without unescaping it.
    // The reply is msgToQt's, unswapped.
    QString msgToQtSwapped(const QString &msg);
    // The page's client reads large texts from the bulk scheme: until its
    // document ends, a reply, deferred answer or push of Threshold units or
    // more comes as {"kavriBulk":"kavri-bulk:<name>"} instead, whose body
    // is the text. False when the host cannot serve them.
    bool acceptBulk();

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    void clientStarted();

    struct ModuleEntry
    {
        EventModule *eventModule = nullptr;
        bool deleted = false;
        // Compared when the module is destroyed, after its EventModule part is gone.
        QObject *identity = nullptr;
        QMetaObject::Connection watch;
    };

    // A request whose module is being called; the GUI thread keeps a stack of them.
    struct CallInProgress
    {
        WebEventDispatch *dispatcher = nullptr;
        json *envelope = nullptr;
        quint64 replyId = 0;
        bool answered = false;
        json answer;
    };

    void handleRequest(json &request, json &reply);
    // An upload the host reads from the page's blob, answered deferred.
    void readBlob(const json &url, json &reply);
    void callModule(EventModule *module, const std::string &eventName, json &request, json &reply);
    void showContextMenu(EventModule *module, json &request, json &reply);
    void showMenus();
    void reportMenuClosed(const std::string &moduleName, const json &action);
    QPoint mapPagePoint(const QPointF &point) const;
    void forgetModule(QObject *module);
    // Deletes a module that a table entry owned.
    static void release(EventModule *module);
    // Whether the page may reach the bridge now; while held, the guard decides.
    bool allowed();
    // Emits a push (or a deferred reply) now, holds or drops it.
    void deliver(const QString &text, bool reply);

    static std::vector<CallInProgress *> callStack;

    std::unordered_map<std::string, ModuleEntry> eventModules;
    // Bytes the page sends in parts for a request of its own.
    Kavri::UploadStore uploads;
    std::function<bool(const QString &, std::size_t, BlobDone)> blobReader;
    std::function<QString(const QString &)> bulkKeep;
    std::function<void()> bulkForget;
    bool bulkWanted = false;
    // The text, or its notice once kept for the page to read.
    QString bulkForm(const QString &text);
    std::shared_ptr<Kavri::ReplyRoute> replyRoute;
    // Deferred requests whose page waits for an answer.
    std::unordered_set<quint64> openReplies;
    quint64 lastReplyId = 0;

    std::function<void()> clientListener;
    bool clientStarting = false;
    bool rendererGone = false;

    PageAccess access = PageAccess::Allowed;
    std::function<bool()> accessCheck;
    struct HeldPush
    {
        QString text;
        bool reply = false;
    };
    std::vector<HeldPush> heldPushes;
    std::function<QPoint(const QPointF &)> pagePointMapper;
    struct PendingMenu
    {
        QPointer<QMenu> menu;
        std::string moduleName;
        QPoint at;
    };
    std::deque<PendingMenu> pendingMenus;
    QPointer<QMenu> openMenu;
};

#endif // KAVRI_WEBEVENTDISPATCH_H
