// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bridge/webeventdispatch.h"

#include "bridge/batchrule.h"
#include "bridge/channelswap.h"
#include "bridge/channeltext.h"
#include "bridge/replyroute.h"
#include "bulk/bulkbodies.h"
#include "modules/eventmodule_p.h"

#include <QtCore/QMetaMethod>
#include <QtCore/QPointer>

#include <list>
#include <vector>

namespace Kavri {

namespace {

// Every live dispatcher in the order of construction; broadcasts walk it.
std::list<WebEventDispatch *> dispatcherRegistry;

using Contact = DocumentLife::Contact;

const QString &refusedReply()
{
    // One shared text: a refused document that keeps asking costs no allocation per answer.
    static const QString text = QStringLiteral("{\"code\":\"origin-not-allowed\",\"error\":\"origin not allowed\"}");
    return text;
}

std::string eventNameOf(json &envelope)
{
    const json &event = envelope["event"];
    return event.is_string() ? event.get<std::string>() : std::string();
}

} // namespace

WebEventDispatch::WebEventDispatch(QObject *parent)
    : QObject(parent)
    , out(&life,
          [this](OutgoingText &&text, Outbox::Kind kind) {
              if (kind == Outbox::Kind::Answer)
                  Q_EMIT replyToWeb(bulk.ofText(std::move(text)));
              else
                  Q_EMIT signalToWeb(bulk.ofText(std::move(text)));
          },
          this)
    , menus(&life,
            [this](const std::string &module, const json &action, quint64 document) {
                reportMenuClosed(module, action, document);
            },
            this)
    , modules(this)
    , replyRoute(std::make_shared<ReplyRoute>(this))
    , router({this, &life, &modules, &registry, &uploads, &menus, &bulk, &out, replyRoute})
{
    connect(&life, &DocumentLife::ended, this, [this](quint64 document) {
        registry.forgetDocument(document);
        clientStarting = false;
        refusedCalls = 0;
        // What the document sent and was kept for it goes with it.
        uploads.clear();
        bulk.documentEnded();
    });
    dispatcherRegistry.push_back(this);
}

WebEventDispatch::~WebEventDispatch()
{
    // Before anything else: replies answered from now on, on any thread, find nothing.
    replyRoute->cut();
    registry.forgetDocument(life.current());
    bulk.documentEnded();
    // While every part is still there: an owned module's destructor may reach back into us.
    modules.releaseAll();
    dispatcherRegistry.remove(this);
}

void WebEventDispatch::emitToAll(const OutgoingText &text)
{
    // A receiver may destroy or create dispatchers while we walk the list.
    std::vector<QPointer<WebEventDispatch>> targets(dispatcherRegistry.begin(), dispatcherRegistry.end());
    for (const QPointer<WebEventDispatch> &target : targets) {
        if (target)
            target->pushToPage(text);
    }
}

void WebEventDispatch::addEventModule(EventModule *eventModule, Ownership ownership, const std::vector<QUrl> &origins)
{
    modules.add(eventModule, ownership, origins);
}

bool WebEventDispatch::admitted(Contact contact, const QString *system)
{
    // A new document's first message: it is the judge's, never a request.
    if (system && life.isAnnouncement(*system)) {
        life.contact(Contact::Created);
        return false;
    }
    life.contact(contact);
    if (life.isAllowed())
        return true;
    countRefused();
    return false;
}

void WebEventDispatch::countRefused()
{
    if (++refusedCalls != MaxRefusedCalls)
        return;
    const quint64 document = life.current();
    QMetaObject::invokeMethod(
        this, [this, document] {
            if (life.current() != document || life.isAllowed())
                return;
            if (const auto listener = refusedFloodListener)
                listener();
        },
        Qt::QueuedConnection);
}

void WebEventDispatch::pushToPage(OutgoingText text)
{
    out.post(std::move(text), Outbox::Kind::Push);
}

void WebEventDispatch::pushToDocument(quint64 document, OutgoingText text)
{
    if (document != 0)
        out.post(std::move(text), Outbox::Kind::Push, document);
}

int WebEventDispatch::bridgeVersion()
{
    // A client starts in the document that has committed: the watcher may
    // learn only now that it is a new one.
    life.contact(Contact::ClientStart);
    // Before its first call the new client still subscribes to pushes:
    // only then is it told, unless the subscription is already there.
    clientStarting = true;
    if (isSignalConnected(QMetaMethod::fromSignal(&WebEventDispatch::signalToWeb)))
        clientStarted();
    if (life.isAllowed())
        return 2;
    // Every channel init reads it, and costs the host the channel's whole
    // description in reply: a refused document's inits count as its calls.
    countRefused();
    return 0;
}

void WebEventDispatch::connectNotify(const QMetaMethod &signal)
{
    if (clientStarting && signal == QMetaMethod::fromSignal(&WebEventDispatch::signalToWeb))
        clientStarted();
}

void WebEventDispatch::clientStarted()
{
    if (!clientStarting)
        return;
    clientStarting = false;
    const quint64 document = life.current();
    // Queued: we are inside the channel's handling of the client's message.
    QMetaObject::invokeMethod(
        this, [this, document] {
            // A refused document is not connected; nor is one already gone.
            if (life.current() != document || !life.isAllowed() || !life.clientStarted())
                return;
            // A copy: the listener's receiver may delete us, and the function with us.
            if (const auto listener = clientListener)
                listener();
        },
        Qt::QueuedConnection);
}

bool WebEventDispatch::swappedRequests()
{
    return channelPrefersSwappedForm(QT_VERSION_MAJOR);
}

QString WebEventDispatch::answerOne(QStringView msg, bool swapped)
{
    // Judged first: the message may be the first sign of its document.
    if (!admitted(Contact::Message))
        return refusedReply();
    clientStarted();
    const QPointer<WebEventDispatch> self(this);
    QString reply = router.answer(msg, swapped);
    // The pushes the request made leave before its reply.
    if (self)
        out.flush();
    return reply;
}

QString WebEventDispatch::msgToQt(const QString &msg)
{
    return answerOne(msg, false);
}

QString WebEventDispatch::msgToQtSwapped(const QString &msg)
{
    return answerOne(msg, true);
}

QString WebEventDispatch::msgToQtBatch(const QString &batch, bool swapped)
{
    std::vector<QStringView> requests;
    if (!Batch::split(batch, requests)) {
        if (!admitted(Contact::Message))
            return refusedReply();
        clientStarted();
        static const QString tooLarge = QStringLiteral(
            "{\"code\":\"bad-request\",\"error\":\"bad batch: more than %1 requests or %2 characters\"}")
                                            .arg(Batch::MaxRequests)
                                            .arg(Batch::MaxUnits);
        return tooLarge;
    }
    std::vector<QString> replies;
    replies.reserve(requests.size());
    // batch belongs to the channel, which outlives this call: the requests
    // stay readable even if a module's call destroys us.
    const QPointer<WebEventDispatch> alive(this);
    qsizetype size = qsizetype(requests.size());
    for (QStringView request : requests) {
        if (alive) {
            replies.push_back(answerOne(request, swapped));
        } else {
            static const QString gone = QStringLiteral("{\"code\":\"bridge-gone\",\"error\":\"the bridge is gone\"}");
            replies.push_back(gone);
        }
        size += replies.back().size();
    }
    // Joined once at its size, not grown reply by reply.
    QString answers;
    answers.reserve(decltype(answers.size())(size));
    for (std::size_t i = 0; i < replies.size(); ++i) {
        if (i)
            answers += QLatin1Char('\n');
        answers += replies[i];
    }
    return answers;
}

bool WebEventDispatch::acceptBulk()
{
    if (!admitted(Contact::Message))
        return false;
    clientStarted();
    // A document the bulk scheme never serves (file:) gets every text whole;
    // a dispatcher without a view has a document without a URL.
    if (!life.origin().isEmpty() && !BulkBodies::servesDocument(life.origin()))
        return false;
    return bulk.accept();
}

bool WebEventDispatch::sysmsgToQt(const QString &msg)
{
    if (!admitted(Contact::Message, &msg))
        return false;
    clientStarted();
    try {
        json envelope = readChannelText(msg);
        if (!envelope.is_object() && !envelope.is_null())
            return false;
        const std::string eventName = eventNameOf(envelope);
        const QPointer<WebEventDispatch> self(this);
        const bool handled = Q_EMIT kavriSystemEvent(eventName, envelope);
        if (self)
            out.flush();
        return handled;
    } catch (...) {
        return false;
    }
}

void WebEventDispatch::reportMenuClosed(const std::string &moduleName, const json &action, quint64 document)
{
    const json push = {{"data", {{"action", action}}}, {"event", "context-menu-closed"}, {"module", moduleName}};
    QString text;
    try {
        text = writeChannelText(push);
    } catch (const std::exception &) {
        // A module name the page could not have sent; it cannot be reported.
        return;
    }
    pushToDocument(document, text);
}

} // namespace Kavri
