// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_WEBEVENTDISPATCH_H
#define KAVRI_WEBEVENTDISPATCH_H

#include <kavri/deferredreply.h>
#include <kavri/eventmodule.h>
#include <kavri/ownership.h>

#include "bridge/documentlife.h"
#include "bridge/menupresenter.h"
#include "bridge/outbox.h"
#include "bridge/replyregistry.h"
#include "bulk/uploadstore.h"
#include "security/originpolicy.h"

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointF>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Kavri {

class ReplyRoute;

/*
 * The object a page reaches through its web channel as "WebEventDispatch":
 * the router. It routes the page's requests to modules by name and re-emits
 * system events as kavriSystemEvent. What it routes belongs to the page's
 * current document (DocumentLife); what goes out to the page leaves through
 * the outbox as signalToWeb (pushes) and replyToWeb (deferred answers);
 * deferred requests are kept by the reply registry, context menus shown by
 * the menu presenter.
 * Every public slot is callable from the page, so none of them trusts its
 * arguments and no exception leaves them.
 */
class WebEventDispatch : public QObject
{
    Q_OBJECT
    // Read by every channel client as it starts: the sign that a page's
    // client has connected. 2: replies may be deferred; 0: the bridge does
    // not answer this document.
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
    // EventModule::callerOrigin: the document of the innermost call in progress.
    static QUrl callerOrigin();
    // Answers deferred request id with {member: value}, and "code" when one
    // is given; called on this dispatcher's thread by the reply's route.
    void settleDeferred(quint64 id, const char *member, json value, std::string code = std::string());

    // The documents of the page; a dispatcher without a view holds one open document.
    DocumentLife &documents() { return life; }
    Outbox &outbox() { return out; }
    const ReplyRegistry &replies() const { return registry; }

    int bridgeVersion();
    // Called on a later turn once the current document's client has started
    // (it subscribed to signalToWeb, or made a call), once per document.
    void setClientListener(std::function<void()> listener) { clientListener = std::move(listener); }

    // A refused document that keeps calling costs replies the host may hold
    // long: after this many, the listener is told once (queued), so that the
    // view can take the channel away from that document.
    static constexpr int MaxRefusedCalls = 1000;
    void setRefusedFloodListener(std::function<void()> listener) { refusedFloodListener = std::move(listener); }
    // Where large texts for the page are kept (keep gives the body's name,
    // or an empty one to send the text itself), and dropped when the
    // document they were made for ends.
    void setBulkOutlet(std::function<QString(std::string &&utf8)> keep, std::function<void()> forget)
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

    // Every push to this dispatcher's page goes through here.
    void pushToPage(const QString &text);
    // A push for one document only.
    void pushToDocument(quint64 document, const QString &text);
    // Pushes dropped elsewhere for want of room.
    void countDropped(quint64 count) { out.countDropped(count); }
    // The host's registration, never the page's. With origins, only
    // documents from them reach the module.
    void addEventModule(EventModule *eventModule, Ownership ownership = Ownership::ViewOwns,
                        const std::vector<QUrl> &origins = {});

Q_SIGNALS:
    void signalToWeb(const QString &json);
    bool kavriSystemEvent(const std::string &eventName, json &parameter);
    // The answer to a deferred request: {"data":...,"deferred":id},
    // {"deferred":id,"error":...} or {"deferred":id}.
    void replyToWeb(const QString &json);

public Q_SLOTS:
    QString msgToQt(const QString &msg);
    bool sysmsgToQt(const QString &msg);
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
        // Enabled only for a module limited to some origins.
        OriginPolicy origins;
    };

    // A request whose module is being called; the GUI thread keeps a stack of them.
    struct CallInProgress
    {
        WebEventDispatch *dispatcher = nullptr;
        json *envelope = nullptr;
        std::string module;
        QUrl origin;
        ReplyRegistry::Ticket ticket;
        bool answered = false;
        json answer;
    };

    // Whether the current document may have what it asks; \a system is the
    // text of a sysmsgToQt, which may be a new document's announcement.
    bool admitted(DocumentLife::Contact contact, const QString *system = nullptr);
    void countRefused();
    void handleRequest(json &request, json &reply);
    void cancelRequest(const json &cancel, json &reply);
    // An upload the host reads from the page's blob, answered deferred.
    void readBlob(const json &url, json &reply);
    void callModule(EventModule *module, const std::string &eventName, json &request, json &reply);
    void showContextMenu(EventModule *module, json &request, json &reply);
    void reportMenuClosed(const std::string &moduleName, const json &action, quint64 document);
    QPoint mapPagePoint(const QPointF &point) const;
    void forgetModule(QObject *module);
    // Deletes a module that a table entry owned.
    static void release(EventModule *module);

    static std::vector<CallInProgress *> callStack;

    DocumentLife life;
    Outbox out;
    ReplyRegistry registry;
    MenuPresenter menus;
    std::unordered_map<std::string, ModuleEntry> eventModules;
    // The name each registered module is filed under, so that forgetting one is cheap.
    std::unordered_map<QObject *, std::string> moduleNames;
    // Bytes the page sends in parts for a request of its own.
    UploadStore uploads;
    std::function<bool(const QString &, std::size_t, BlobDone)> blobReader;
    std::function<QString(std::string &&)> bulkKeep;
    std::function<void()> bulkForget;
    bool bulkWanted = false;
    // The text, or its notice once kept for the page to read.
    QString bulkForm(const QString &text);
    // A reply's text: a large one is kept as the writer's UTF-8, without
    // becoming UTF-16 first.
    QString replyText(const json &reply);
    std::shared_ptr<ReplyRoute> replyRoute;

    std::function<void()> clientListener;
    std::function<void()> refusedFloodListener;
    int refusedCalls = 0;
    bool clientStarting = false;
    std::function<QPoint(const QPointF &)> pagePointMapper;
};

} // namespace Kavri

// The tests name it without its namespace.
using WebEventDispatch = Kavri::WebEventDispatch;

#endif // KAVRI_WEBEVENTDISPATCH_H
