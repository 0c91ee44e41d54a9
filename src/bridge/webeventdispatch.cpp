// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bridge/webeventdispatch.h"

#include "bridge/channelswap.h"
#include "bridge/channeltext.h"
#include "bridge/replyroute.h"
#include "bridge/replystate.h"
#include "bulk/bulkbodies.h"
#include "modules/eventmodule_p.h"
#include "json/jsonwriter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaMethod>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtGui/QCursor>
#include <QtWidgets/QMenu>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace Kavri {

namespace {

// Every live dispatcher in the order of construction; broadcasts walk it.
std::list<WebEventDispatch *> dispatcherRegistry;

const json *member(const json &envelope, const char *key)
{
    if (!envelope.is_object())
        return nullptr;
    const auto it = envelope.find(key);
    return it == envelope.end() ? nullptr : &*it;
}

std::string eventNameOf(json &envelope)
{
    const json &event = envelope["event"];
    return event.is_string() ? event.get<std::string>() : std::string();
}

std::string describe(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

// Error replies may quote exception texts, which need not be valid UTF-8.
QString writeFailure(const json &reply)
{
    const std::string text = reply.dump(-1, ' ', false, json::error_handler_t::replace);
    return QString::fromUtf8(text.data(), int(text.size()));
}

QString writeErrorReply(const std::string &error)
{
    return writeFailure(json{{"error", error}});
}

bool onGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// "position": {"x": ..., "y": ...} in page coordinates; missing or null means
// the cursor. False when it is there but not such an object.
bool readMenuPosition(const json &request, std::optional<QPointF> &position)
{
    const json *given = member(request, "position");
    if (!given || given->is_null())
        return true;
    const json *x = member(*given, "x");
    const json *y = member(*given, "y");
    if (!x || !y || !x->is_number() || !y->is_number())
        return false;
    const double px = x->get<double>(), py = y->get<double>();
    // Far outside any screen, yet safely inside int once scaled and mapped.
    constexpr double Limit = 1e6;
    if (!(std::abs(px) <= Limit && std::abs(py) <= Limit))
        return false;
    position = QPointF(px, py);
    return true;
}

} // namespace

std::vector<WebEventDispatch::CallInProgress *> WebEventDispatch::callStack;

namespace {

using Contact = DocumentLife::Contact;

const QString &refusedReply()
{
    // One shared text: a refused document that keeps asking costs no allocation per answer.
    static const QString text = QStringLiteral("{\"error\":\"origin not allowed\"}");
    return text;
}

} // namespace

WebEventDispatch::WebEventDispatch(QObject *parent)
    : QObject(parent)
    , out(&life,
          [this](const QString &text, Outbox::Kind kind) {
              if (kind == Outbox::Kind::Answer)
                  Q_EMIT replyToWeb(bulkForm(text));
              else
                  Q_EMIT signalToWeb(bulkForm(text));
          },
          this)
    , menus(&life,
            [this](const std::string &module, const json &action, quint64 document) {
                reportMenuClosed(module, action, document);
            },
            this)
    , replyRoute(std::make_shared<ReplyRoute>(this))
{
    connect(&life, &DocumentLife::ended, this, [this](quint64 document) {
        registry.forgetDocument(document);
        clientStarting = false;
        refusedCalls = 0;
        // What the document sent and was kept for it goes with it.
        uploads.clear();
        bulkWanted = false;
        if (bulkForget)
            bulkForget();
    });
    dispatcherRegistry.push_back(this);
}

WebEventDispatch::~WebEventDispatch()
{
    // Before anything else: replies answered from now on, on any thread, find nothing.
    replyRoute->cut();
    registry.forgetDocument(life.current());
    if (bulkForget)
        bulkForget();
    for (CallInProgress *call : callStack) {
        if (call->dispatcher == this)
            call->dispatcher = nullptr;
    }
    // Taken out first: an owned module's destructor may reach back into us.
    auto table = std::move(eventModules);
    eventModules.clear();
    moduleNames.clear();
    // Deleting one owned module may destroy another one (a share that it
    // holds, or whatever its destructor deletes): guarded, nothing goes twice.
    std::vector<QPointer<EventModule>> owned;
    for (auto &item : table) {
        QObject::disconnect(item.second.watch);
        if (item.second.eventModule && item.second.deleted)
            owned.emplace_back(item.second.eventModule);
    }
    table.clear();
    for (const QPointer<EventModule> &module : owned)
        release(module.data());
    dispatcherRegistry.remove(this);
}

void WebEventDispatch::emitToAll(const QString &text)
{
    // A receiver may destroy or create dispatchers while we walk the list.
    std::vector<QPointer<WebEventDispatch>> targets(dispatcherRegistry.begin(), dispatcherRegistry.end());
    for (const QPointer<WebEventDispatch> &target : targets) {
        if (target)
            target->pushToPage(text);
    }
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

void WebEventDispatch::pushToPage(const QString &text)
{
    out.post(text, Outbox::Kind::Push);
}

void WebEventDispatch::pushToDocument(quint64 document, const QString &text)
{
    if (document != 0)
        out.post(text, Outbox::Kind::Push, document);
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

QString WebEventDispatch::msgToQt(const QString &msg)
{
    // Judged first: the message may be the first sign of its document.
    if (!admitted(Contact::Message))
        return refusedReply();
    clientStarted();
    json request;
    try {
        request = readChannelText(msg);
    } catch (const std::exception &e) {
        return writeErrorReply(std::string("bad request: ") + e.what());
    }
    if (!request.is_object() && !request.is_null())
        return writeErrorReply("bad request: the envelope must be a JSON object");

    json reply = json::object();
    const QPointer<WebEventDispatch> self(this);
    try {
        handleRequest(request, reply);
    } catch (...) {
        return writeErrorReply("module failed: " + describe(std::current_exception()));
    }

    try {
        // The module's call may have destroyed us: then the plain form, which needs nothing of ours.
        return self ? replyText(reply) : writeChannelText(reply);
    } catch (const std::exception &e) {
        return writeErrorReply(std::string("bad reply: ") + e.what());
    }
}

void WebEventDispatch::readBlob(const json &url, json &reply)
{
    if (!url.is_string() || !blobReader) {
        reply["error"] = "bad upload: not a blob of this page";
        return;
    }
    const ReplyRegistry::Ticket ticket = registry.issue(life.current());
    const quint64 id = ticket.id;
    const QPointer<WebEventDispatch> self(this);
    auto done = [self, id, state = ticket.state](std::vector<std::uint8_t> *bytes, const char *error) {
        // Its document has gone, or the page gave up: the bytes are nobody's.
        if (!self || !state->isWaiting())
            return;
        json taken = bytes ? self->uploads.adopt(std::move(*bytes)) : json{{"error", error}};
        if (const json *failure = member(taken, "error"))
            self->settleDeferred(id, "error", *failure);
        else
            self->settleDeferred(id, "kavriUpload", std::move(taken["kavriUpload"]));
    };
    if (!blobReader(QString::fromStdString(url.get<std::string>()), uploads.room(), std::move(done))) {
        ticket.state->stop();
        reply["error"] = "bad upload: not a blob of this page";
        return;
    }
    registry.open(ticket);
    reply["deferred"] = id;
}

bool WebEventDispatch::acceptBulk()
{
    if (!admitted(Contact::Message))
        return false;
    clientStarted();
    // A document the bulk scheme never serves (file:) gets every text whole;
    // a dispatcher without a view has a document without a URL.
    if (!bulkKeep || (!life.origin().isEmpty() && !Kavri::BulkBodies::servesDocument(life.origin())))
        return false;
    bulkWanted = true;
    return true;
}

namespace {

QString bulkNotice(const QString &name)
{
    return QStringLiteral("{\"kavriBulk\":\"kavri-bulk:") + name + QStringLiteral("\"}");
}

} // namespace

QString WebEventDispatch::bulkForm(const QString &text)
{
    if (!bulkWanted || !bulkKeep || text.size() < BulkBodies::Threshold)
        return text;
    const QString name = bulkKeep(text.toStdString());
    return name.isEmpty() ? text : bulkNotice(name);
}

QString WebEventDispatch::replyText(const json &reply)
{
    if (!bulkWanted || !bulkKeep)
        return writeChannelText(reply);
    std::string utf8;
    const std::size_t length = writeJsonInto(reply, utf8);
    // The library's own errors come from the usual writer.
    if (length == std::string::npos)
        return writeChannelText(reply);
    utf8.resize(length);
    if (length < std::size_t(BulkBodies::Threshold))
        return QString::fromStdString(utf8);
    const QString name = bulkKeep(std::move(utf8));
    // No room for it: the text itself, written again.
    return name.isEmpty() ? writeChannelText(reply) : bulkNotice(name);
}

QString WebEventDispatch::msgToQtSwapped(const QString &msg)
{
    return msgToQt(swapChannelText(msg));
}

void WebEventDispatch::handleRequest(json &request, json &reply)
{
    if (const json *cancel = member(request, "cancel")) {
        cancelRequest(*cancel, reply);
        return;
    }
    // A part of an upload names no module; the request it is for names both.
    const json *upload = member(request, "kavriUpload");
    if (upload && !member(request, "module")) {
        if (const json *blob = member(*upload, "blob"))
            readBlob(*blob, reply);
        else
            reply = uploads.receive(*upload);
        return;
    }
    const json &moduleName = request["module"];
    if (!moduleName.is_string()) {
        reply["error"] = "need module name";
        return;
    }
    const auto found = eventModules.find(moduleName.get_ref<const std::string &>());
    // A module the document may not use is one it cannot find.
    if (found == eventModules.end() || !found->second.eventModule
        || (found->second.origins.isEnabled() && !found->second.origins.allows(life.origin()))) {
        reply["error"] = "can't find module handler";
        return;
    }
    EventModule *module = found->second.eventModule;
    const std::string eventName = eventNameOf(request);
    if (upload) {
        std::string error;
        if (!uploads.attach(request, error)) {
            reply["error"] = error;
            return;
        }
    }

    if (eventName == "context-menu") {
        showContextMenu(module, request, reply);
        return;
    }

    callModule(module, eventName, request, reply);
}

void WebEventDispatch::cancelRequest(const json &cancel, json &reply)
{
    if (!cancel.is_number_unsigned() || cancel.get<quint64>() == 0) {
        reply["error"] = "bad cancel: expected the number of a deferred request";
        return;
    }
    reply["data"] = registry.cancel(cancel.get<quint64>(), life.current());
}

void WebEventDispatch::callModule(EventModule *module, const std::string &eventName, json &request, json &reply)
{
    CallInProgress call;
    call.dispatcher = this;
    call.envelope = &request;
    call.module = module->getName();
    call.origin = life.origin();
    call.ticket.document = life.current();
    struct Scope
    {
        CallInProgress &call;
        explicit Scope(CallInProgress &call) : call(call) { callStack.push_back(&call); }
        ~Scope() { callStack.erase(std::find(callStack.begin(), callStack.end(), &call)); }
    } scope(call);

    const bool handled = module->onMessage(eventName, request);
    // Answered before the call returned: the page never learns it was taken.
    if (call.answered) {
        reply = std::move(call.answer);
        return;
    }
    if (call.ticket.id) {
        // The call may have run an event loop in which its document went,
        // or the dispatcher itself: then nobody waits for the answer.
        if (call.dispatcher && life.current() == call.ticket.document)
            registry.open(call.ticket);
        else
            call.ticket.state->stop();
        reply["deferred"] = call.ticket.id;
        return;
    }
    if (!handled) {
        reply["error"] = eventName + " have not any handler";
        return;
    }
    // The module may have replaced the envelope with anything at all.
    if (const json *error = member(request, "error"); error && !error->is_null()) {
        reply["error"] = std::move(request["error"]);
        // A code beside it lets the page tell failures apart without reading their text.
        if (const json *code = member(request, "code"); code && code->is_string())
            reply["code"] = std::move(request["code"]);
    } else if (const json *response = member(request, "response"); response && !response->is_null()) {
        // The envelope dies with this call, so its result moves instead of copying.
        reply["data"] = std::move(request["response"]);
    }
}

DeferredReply WebEventDispatch::takeReply(json &envelope)
{
    if (!onGuiThread())
        return DeferredReply();
    for (auto it = callStack.rbegin(); it != callStack.rend(); ++it) {
        CallInProgress *call = *it;
        if (call->envelope != &envelope)
            continue;
        if (call->ticket.id || !call->dispatcher)
            return DeferredReply();
        call->ticket = call->dispatcher->registry.issue(call->ticket.document);
        auto d = std::make_unique<DeferredReplyPrivate>();
        d->route = call->dispatcher->replyRoute;
        d->ticket = call->ticket;
        d->module = call->module;
        return DeferredReply(std::move(d));
    }
    return DeferredReply();
}

QUrl WebEventDispatch::callerOrigin()
{
    if (!onGuiThread() || callStack.empty())
        return QUrl();
    return callStack.back()->origin;
}

void WebEventDispatch::settleDeferred(quint64 id, const char *member, json value, std::string code)
{
    for (CallInProgress *call : callStack) {
        if (call->dispatcher == this && call->ticket.id == id) {
            call->answered = true;
            call->answer = json::object();
            if (!value.is_null())
                call->answer[member] = std::move(value);
            if (!code.empty())
                call->answer["code"] = std::move(code);
            return;
        }
    }
    // Already answered, cancelled, or its document has gone.
    quint64 document = 0;
    if (!registry.settle(id, document))
        return;
    json reply = {{"deferred", id}};
    if (!value.is_null())
        reply[member] = std::move(value);
    if (!code.empty())
        reply["code"] = std::move(code);
    QString text;
    try {
        text = writeChannelText(reply);
    } catch (const std::exception &e) {
        text = writeFailure(json{{"deferred", id}, {"error", std::string("bad reply: ") + e.what()}});
    }
    out.post(text, Outbox::Kind::Answer, document);
}

void WebEventDispatch::setPagePointMapper(std::function<QPoint(const QPointF &)> mapper)
{
    pagePointMapper = std::move(mapper);
}

void WebEventDispatch::showContextMenu(EventModule *module, json &request, json &reply)
{
    std::optional<QPointF> position;
    if (!readMenuPosition(request, position)) {
        reply["error"] = "bad menu position: expected {\"x\":number,\"y\":number} in page coordinates";
        return;
    }

    const std::string moduleName = module->getName();
    QPointer<QMenu> menu = new QMenu;
    // Released however we leave, unless the menu is handed on to be shown.
    struct Release
    {
        QPointer<QMenu> &menu;
        ~Release() { delete menu.data(); }
    } release{menu};

    const QPointer<WebEventDispatch> self(this);
    const quint64 document = life.current();
    // On the call stack for callerOrigin(); it has no envelope to take a reply from.
    CallInProgress call;
    call.dispatcher = this;
    call.module = moduleName;
    call.origin = life.origin();
    call.ticket.document = document;
    callStack.push_back(&call);
    struct Pop
    {
        CallInProgress &call;
        ~Pop() { callStack.erase(std::find(callStack.begin(), callStack.end(), &call)); }
    } pop{call};
    const json &data = request["data"];
    if (data.is_object()) {
        module->contextMenu(data, menu);
    } else if (data.is_string()) {
        module->contextMenu(json(data.get<std::string>()), menu);
    } else {
        module->contextMenu(json(writeJson(data)), menu);
    }
    // The module's call may have destroyed the module, the menu or us, and
    // a nested event loop may have seen the document go.
    if (!self || life.current() != document)
        return;

    const QPoint at = position ? mapPagePoint(*position) : QCursor::pos();
    QMenu *shown = menu;
    menu = nullptr;
    menus.present(shown, moduleName, at);
}

QPoint WebEventDispatch::mapPagePoint(const QPointF &point) const
{
    if (pagePointMapper)
        return pagePointMapper(point);
    if (const auto *widget = qobject_cast<const QWidget *>(parent()))
        return widget->mapToGlobal(point.toPoint());
    return point.toPoint();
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
        return Q_EMIT kavriSystemEvent(eventName, envelope);
    } catch (...) {
        return false;
    }
}

void WebEventDispatch::addEventModule(EventModule *eventModule, Ownership ownership, const std::vector<QUrl> &origins)
{
    if (!eventModule)
        return;
    QObject *object = eventModule;

    const std::string key = eventModule->getName();
    ModuleEntry &entry = eventModules[key];
    if (entry.eventModule != eventModule) {
        EventModule *previous = entry.eventModule;
        const bool ownedPrevious = entry.deleted;
        QObject::disconnect(entry.watch);
        if (entry.identity)
            moduleNames.erase(entry.identity);
        entry = ModuleEntry();
        if (previous && ownedPrevious) {
            // The old module's destructor may destroy the new one (a share it holds).
            const QPointer<EventModule> incoming(eventModule);
            release(previous);
            if (!incoming)
                return;
        }

        // Looked up again: the old module's destructor may have changed the table.
        ModuleEntry &fresh = eventModules[key];
        fresh.eventModule = eventModule;
        fresh.identity = object;
        fresh.watch = connect(object, &QObject::destroyed, this,
                              [this](QObject *gone) { forgetModule(gone); });
        moduleNames[object] = key;
    }
    ModuleEntry &current = eventModules[key];
    current.deleted = ownership == Ownership::ViewOwns;
    current.origins = OriginPolicy();
    for (const QUrl &origin : origins)
        current.origins.allowOrigin(origin);
    current.origins.setEnabled(!origins.empty());
    EventModulePrivate::of(eventModule)->dispatcher = this;
}

void WebEventDispatch::release(EventModule *module)
{
    // A share that modules still hold is theirs as well: the last one deletes it.
    const auto *share = qobject_cast<ShareEventModule *>(module);
    if (share && share->d->holders > 0)
        return;
    delete module;
}

void WebEventDispatch::forgetModule(QObject *module)
{
    const auto filed = moduleNames.find(module);
    if (filed == moduleNames.end())
        return;
    const auto entry = eventModules.find(filed->second);
    if (entry != eventModules.end() && entry->second.identity == module)
        eventModules.erase(entry);
    moduleNames.erase(filed);
}

} // namespace Kavri
