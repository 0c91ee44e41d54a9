// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_WEBEVENTDISPATCH_H
#define KAVRI_WEBEVENTDISPATCH_H

#include <kavri/deferredreply.h>
#include <kavri/eventmodule.h>
#include <kavri/ownership.h>

#include "bridge/documentlife.h"
#include "bridge/menupresenter.h"
#include "bridge/moduleregistry.h"
#include "bridge/outbox.h"
#include "bridge/replyregistry.h"
#include "bridge/requestrouter.h"
#include "bulk/bulkform.h"
#include "bulk/uploadrouter.h"

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointF>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Kavri {

class ReplyRoute;

/*
 * The object a page reaches through its web channel as "WebEventDispatch".
 * It publishes only what the page may call: each slot is judged first (the
 * document must be one the bridge answers) and then handed to the part that
 * does the work: requests to the router, which finds modules in the module
 * registry and uploads in the upload router; system events are re-emitted
 * as kavriSystemEvent. What goes out to the page leaves through the outbox
 * as signalToWeb (pushes) and replyToWeb (deferred answers), in the form
 * BulkForm chooses; context menus are shown by the menu presenter.
 * Every slot is callable from the page, so none of them trusts its
 * arguments and no exception leaves them.
 */
class WebEventDispatch : public QObject
{
    Q_OBJECT
    // Read by every channel client as it starts: the sign that a page's
    // client has connected. 2: replies may be deferred; 0: the bridge does
    // not answer this document.
    Q_PROPERTY(int bridgeVersion READ bridgeVersion CONSTANT)
    // Whether this host's channel reads the swapped form of a request
    // faster than the text itself, so that a client should send it.
    Q_PROPERTY(bool swappedRequests READ swappedRequests CONSTANT)
public:
    explicit WebEventDispatch(QObject *parent);
    ~WebEventDispatch() override;

    // Pushes text to the page of every live dispatcher, oldest first.
    static void emitToAll(const OutgoingText &text);

    // The host's registration, never the page's. With origins, only
    // documents from them reach the module.
    void addEventModule(EventModule *eventModule, Ownership ownership = Ownership::ViewOwns,
                        const std::vector<QUrl> &origins = {});

    // Maps a point in page coordinates to a global one for the context menu;
    // without a mapper the parent widget's coordinates are the page's.
    void setPagePointMapper(std::function<QPoint(const QPointF &)> mapper)
    {
        router.setPagePointMapper(std::move(mapper));
    }
    // Answers deferred request id; called on this dispatcher's thread by the reply's route.
    void settleDeferred(quint64 id, const char *member, json value, std::string code = std::string())
    {
        router.settle(id, member, std::move(value), std::move(code));
    }

    // The documents of the page; a dispatcher without a view holds one open document.
    DocumentLife &documents() { return life; }
    Outbox &outbox() { return out; }
    const ReplyRegistry &replies() const { return registry; }

    int bridgeVersion();
    static bool swappedRequests();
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
    void setBulkOutlet(BulkForm::Keep keep, BulkForm::Forget forget) { bulk.setOutlet(std::move(keep), std::move(forget)); }
    // Bytes all unfinished uploads may hold together.
    void setUploadLimit(std::size_t bytes) { uploads.setLimit(bytes); }
    using BlobDone = UploadRouter::BlobDone;
    void setBlobReader(UploadRouter::BlobReader reader) { uploads.setBlobReader(std::move(reader)); }

    // Every push to this dispatcher's page goes through here.
    void pushToPage(OutgoingText text);
    // A push for one document only.
    void pushToDocument(quint64 document, OutgoingText text);
    // Pushes dropped elsewhere for want of room.
    void countDropped(quint64 count) { out.countDropped(count); }

Q_SIGNALS:
    void signalToWeb(const QString &json);
    bool kavriSystemEvent(const std::string &eventName, json &parameter);
    // The answer to a deferred request: {"data":...,"deferred":id},
    // {"deferred":id,"error":...} or {"deferred":id}.
    void replyToWeb(const QString &json);

public Q_SLOTS:
    QString msgToQt(const QString &msg);
    bool sysmsgToQt(const QString &msg);
    // msgToQt of the text in the swapped form ('"' and '\\' traded for
    // U+E000 and U+E001), which Qt 6's channel reads without unescaping it.
    // The reply is msgToQt's, unswapped.
    QString msgToQtSwapped(const QString &msg);
    // The page's client reads large texts from the bulk scheme: until its
    // document ends, a reply, deferred answer or push of BulkThresholdBytes or
    // more comes as {"kavriBulk":"kavri-bulk:<name>"} instead, whose body
    // is the text. False when the host cannot serve them.
    bool acceptBulk();
    // Requests issued together, one per line (in the swapped form when
    // swapped), each judged, read, routed and answered as msgToQt would;
    // the answers come back one per line, in order. A batch over
    // Batch::MaxRequests requests or Batch::MaxUnits units is answered
    // with one error alone, and nothing in it is read.
    QString msgToQtBatch(const QString &batch, bool swapped);

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    void clientStarted();
    // Whether the current document may have what it asks; \a system is the
    // text of a sysmsgToQt, which may be a new document's announcement.
    bool admitted(DocumentLife::Contact contact, const QString *system = nullptr);
    void countRefused();
    // The reply msgToQt gives msg, in the swapped form when swapped.
    QString answerOne(QStringView msg, bool swapped);
    void reportMenuClosed(const std::string &moduleName, const json &action, quint64 document);

    DocumentLife life;
    Outbox out;
    ReplyRegistry registry;
    MenuPresenter menus;
    ModuleRegistry modules;
    UploadRouter uploads;
    BulkForm bulk;
    std::shared_ptr<ReplyRoute> replyRoute;
    RequestRouter router;

    std::function<void()> clientListener;
    std::function<void()> refusedFloodListener;
    int refusedCalls = 0;
    bool clientStarting = false;
};

} // namespace Kavri

// The tests name it without its namespace.
using WebEventDispatch = Kavri::WebEventDispatch;

#endif // KAVRI_WEBEVENTDISPATCH_H
