// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bridge/webeventdispatch.h"

#include "bridge/channelswap.h"
#include "bridge/channeltext.h"
#include "bridge/replyroute.h"
#include "bulk/bulkbodies.h"
#include "json/jsonwriter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaMethod>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtGui/QCursor>
#include <QAction>
#include <QtWidgets/QMenu>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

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

// What the page is told of a chosen action: its object name, else its text
// without mnemonic marks.
json actionName(const QAction *action)
{
    if (!action->objectName().isEmpty())
        return action->objectName().toStdString();
    const QString text = action->text();
    QString plain;
    plain.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain.toStdString();
}

} // namespace

std::vector<WebEventDispatch::CallInProgress *> WebEventDispatch::callStack;

WebEventDispatch::WebEventDispatch(QObject *parent)
    : QObject(parent)
    , replyRoute(std::make_shared<Kavri::ReplyRoute>(this))
{
    dispatcherRegistry.push_back(this);
}

WebEventDispatch::~WebEventDispatch()
{
    // Before anything else: replies answered from now on, on any thread, find nothing.
    replyRoute->cut();
    if (bulkForget)
        bulkForget();
    // The open menu's exec returns once we are gone, and its caller deletes it.
    if (openMenu)
        openMenu->close();
    for (PendingMenu &pending : pendingMenus)
        delete pending.menu.data();
    pendingMenus.clear();
    for (CallInProgress *call : callStack) {
        if (call->dispatcher == this)
            call->dispatcher = nullptr;
    }
    // Taken out first: an owned module's destructor may reach back into us.
    auto table = std::move(eventModules);
    eventModules.clear();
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

void WebEventDispatch::setPageAccess(PageAccess state)
{
    access = state;
    if (access == PageAccess::Held)
        return;
    std::vector<HeldPush> pending = std::move(heldPushes);
    heldPushes.clear();
    if (access != PageAccess::Allowed)
        return;
    QPointer<WebEventDispatch> self(this);
    for (const HeldPush &push : pending) {
        // A receiver may destroy us, or a navigation may start in between.
        if (!self)
            return;
        deliver(push.text, push.reply);
    }
}

bool WebEventDispatch::allowed()
{
    if (access == PageAccess::Held)
        return accessCheck && accessCheck();
    return access == PageAccess::Allowed;
}

void WebEventDispatch::pushToPage(const QString &text)
{
    deliver(text, false);
}

int WebEventDispatch::bridgeVersion()
{
    // Before its first call the new client still subscribes to pushes:
    // only then is it told, unless the subscription is already there.
    clientStarting = true;
    if (isSignalConnected(QMetaMethod::fromSignal(&WebEventDispatch::signalToWeb)))
        clientStarted();
    return 2;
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
    // Queued: we are inside the channel's handling of the client's message.
    QMetaObject::invokeMethod(
        this, [this] {
            if (clientListener)
                clientListener();
        },
        Qt::QueuedConnection);
}

void WebEventDispatch::forgetPage()
{
    openReplies.clear();
    uploads.clear();
    bulkWanted = false;
    if (bulkForget)
        bulkForget();
    clientStarting = false;
}

void WebEventDispatch::deliver(const QString &text, bool reply)
{
    if (rendererGone)
        return;
    // A push is sent ahead of a commit that may already be on its way: while
    // held, only a settled verdict lets it through.
    if (access == PageAccess::Held && accessCheck)
        accessCheck();
    if (access == PageAccess::Held) {
        heldPushes.push_back({text, reply});
    } else if (access == PageAccess::Allowed) {
        if (reply)
            Q_EMIT replyToWeb(bulkForm(text));
        else
            Q_EMIT signalToWeb(bulkForm(text));
    }
}

QString WebEventDispatch::msgToQt(const QString &msg)
{
    clientStarted();
    if (!allowed())
        return QStringLiteral("{\"error\":\"origin not allowed\"}");
    json request;
    try {
        request = Kavri::readChannelText(msg);
    } catch (const std::exception &e) {
        return writeErrorReply(std::string("bad request: ") + e.what());
    }
    if (!request.is_object() && !request.is_null())
        return writeErrorReply("bad request: the envelope must be a JSON object");

    json reply = json::object();
    try {
        handleRequest(request, reply);
    } catch (...) {
        return writeErrorReply("module failed: " + describe(std::current_exception()));
    }

    try {
        return bulkForm(Kavri::writeChannelText(reply));
    } catch (const std::exception &e) {
        return writeErrorReply(std::string("bad reply: ") + e.what());
    }
}

void WebEventDispatch::readBlob(const json &url, json &reply)
{
    const quint64 id = lastReplyId + 1;
    const QPointer<WebEventDispatch> self(this);
    auto done = [self, id](std::vector<std::uint8_t> *bytes, const char *error) {
        // Its page has gone: the bytes are nobody's.
        if (!self || self->openReplies.count(id) == 0)
            return;
        json taken = bytes ? self->uploads.adopt(std::move(*bytes)) : json{{"error", error}};
        if (const json *failure = member(taken, "error"))
            self->settleDeferred(id, "error", *failure);
        else
            self->settleDeferred(id, "kavriUpload", std::move(taken["kavriUpload"]));
    };
    if (!url.is_string() || !blobReader
        || !blobReader(QString::fromStdString(url.get<std::string>()), uploads.room(), std::move(done))) {
        reply["error"] = "bad upload: not a blob of this page";
        return;
    }
    lastReplyId = id;
    openReplies.insert(id);
    reply["deferred"] = id;
}

bool WebEventDispatch::acceptBulk()
{
    clientStarted();
    if (!allowed() || !bulkKeep)
        return false;
    bulkWanted = true;
    return true;
}

QString WebEventDispatch::bulkForm(const QString &text)
{
    if (!bulkWanted || text.size() < Kavri::BulkBodies::Threshold)
        return text;
    const QString name = bulkKeep(text);
    if (name.isEmpty())
        return text;
    return QStringLiteral("{\"kavriBulk\":\"kavri-bulk:") + name + QStringLiteral("\"}");
}

QString WebEventDispatch::msgToQtSwapped(const QString &msg)
{
    return msgToQt(Kavri::swapChannelText(msg));
}

void WebEventDispatch::handleRequest(json &request, json &reply)
{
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
    if (found == eventModules.end() || !found->second.eventModule) {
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

void WebEventDispatch::callModule(EventModule *module, const std::string &eventName, json &request, json &reply)
{
    CallInProgress call;
    call.dispatcher = this;
    call.envelope = &request;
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
    if (call.replyId) {
        // A dispatcher that went during the call has cut the reply's route.
        if (call.dispatcher)
            openReplies.insert(call.replyId);
        reply["deferred"] = call.replyId;
        return;
    }
    if (!handled) {
        reply["error"] = eventName + " have not any handler";
        return;
    }
    // The module may have replaced the envelope with anything at all.
    if (const json *error = member(request, "error"); error && !error->is_null()) {
        reply["error"] = std::move(request["error"]);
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
        if (call->replyId || !call->dispatcher)
            return DeferredReply();
        call->replyId = ++call->dispatcher->lastReplyId;
        auto d = std::make_unique<DeferredReplyPrivate>();
        d->route = call->dispatcher->replyRoute;
        d->id = call->replyId;
        return DeferredReply(std::move(d));
    }
    return DeferredReply();
}

void WebEventDispatch::settleDeferred(quint64 id, const char *member, json value)
{
    for (CallInProgress *call : callStack) {
        if (call->dispatcher == this && call->replyId == id) {
            call->answered = true;
            call->answer = json::object();
            if (!value.is_null())
                call->answer[member] = std::move(value);
            return;
        }
    }
    // Already answered, or its page has gone.
    if (openReplies.erase(id) == 0)
        return;
    json reply = {{"deferred", id}};
    if (!value.is_null())
        reply[member] = std::move(value);
    QString text;
    try {
        text = Kavri::writeChannelText(reply);
    } catch (const std::exception &e) {
        text = writeFailure(json{{"deferred", id}, {"error", std::string("bad reply: ") + e.what()}});
    }
    deliver(text, true);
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
    // Released however we leave, unless the menu is kept to be shown.
    struct Release
    {
        QPointer<QMenu> &menu;
        ~Release() { delete menu.data(); }
    } release{menu};

    const QPointer<WebEventDispatch> self(this);
    const json &data = request["data"];
    if (data.is_object()) {
        module->contextMenu(data, menu);
    } else if (data.is_string()) {
        module->contextMenu(json(data.get<std::string>()), menu);
    } else {
        module->contextMenu(json(Kavri::writeJson(data)), menu);
    }
    // The module's call may have destroyed the module, the menu or us.
    if (!self)
        return;

    if (!menu || menu->actions().isEmpty()) {
        QMetaObject::invokeMethod(
            this, [this, moduleName] { reportMenuClosed(moduleName, nullptr); }, Qt::QueuedConnection);
        return;
    }
    // Shown once the reply has left: a menu's event loop inside the
    // channel's delivery would hold up everything the page sends and gets.
    PendingMenu pending;
    pending.menu = menu;
    pending.moduleName = moduleName;
    pending.at = position ? mapPagePoint(*position) : QCursor::pos();
    menu = nullptr;
    pendingMenus.push_back(std::move(pending));
    // One menu at a time, in order: a newer one dismisses the one still open.
    if (openMenu)
        openMenu->close();
    QMetaObject::invokeMethod(this, &WebEventDispatch::showMenus, Qt::QueuedConnection);
}

void WebEventDispatch::showMenus()
{
    // The menu already open shows the others when it closes.
    if (openMenu)
        return;
    const QPointer<WebEventDispatch> self(this);
    while (!pendingMenus.empty()) {
        PendingMenu next = std::move(pendingMenus.front());
        pendingMenus.pop_front();
        json chosen;
        if (next.menu) {
            openMenu = next.menu;
            QAction *action = next.menu->exec(next.at);
            // Whatever an action did, we may be gone, and so may the menu.
            if (!self) {
                delete next.menu.data();
                return;
            }
            openMenu = nullptr;
            if (action && next.menu)
                chosen = actionName(action);
            delete next.menu.data();
        }
        reportMenuClosed(next.moduleName, chosen);
        if (!self)
            return;
    }
}

QPoint WebEventDispatch::mapPagePoint(const QPointF &point) const
{
    if (pagePointMapper)
        return pagePointMapper(point);
    if (const auto *widget = qobject_cast<const QWidget *>(parent()))
        return widget->mapToGlobal(point.toPoint());
    return point.toPoint();
}

void WebEventDispatch::reportMenuClosed(const std::string &moduleName, const json &action)
{
    const json push = {{"data", {{"action", action}}}, {"event", "context-menu-closed"}, {"module", moduleName}};
    QString text;
    try {
        text = Kavri::writeChannelText(push);
    } catch (const std::exception &) {
        // A module name the page could not have sent; it cannot be reported.
        return;
    }
    pushToPage(text);
}

bool WebEventDispatch::sysmsgToQt(const QString &msg)
{
    clientStarted();
    if (!allowed())
        return false;
    try {
        json envelope = Kavri::readChannelText(msg);
        if (!envelope.is_object() && !envelope.is_null())
            return false;
        const std::string eventName = eventNameOf(envelope);
        return Q_EMIT kavriSystemEvent(eventName, envelope);
    } catch (...) {
        return false;
    }
}

void WebEventDispatch::addEventModule(EventModule *eventModule, bool deleted)
{
    if (!allowed())
        return;
    registerModule(eventModule, deleted);
}

void WebEventDispatch::registerModule(EventModule *eventModule, bool deleted)
{
    // The page can call this slot with null or with any object on the channel.
    QObject *object = eventModule;
    if (!object || !object->metaObject()->inherits(&EventModule::staticMetaObject))
        return;

    const std::string key = eventModule->getName();
    ModuleEntry &entry = eventModules[key];
    if (entry.eventModule != eventModule) {
        EventModule *previous = entry.eventModule;
        const bool ownedPrevious = entry.deleted;
        QObject::disconnect(entry.watch);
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
        fresh.deleted = deleted;
    } else {
        entry.deleted = deleted;
    }
    eventModule->dispatcher = this;
}

void WebEventDispatch::release(EventModule *module)
{
    // A share that modules still hold is theirs as well: the last one deletes it.
    const auto *share = qobject_cast<ShareEventModule *>(module);
    if (share && share->refCount > 0)
        return;
    delete module;
}

void WebEventDispatch::forgetModule(QObject *module)
{
    for (auto it = eventModules.begin(); it != eventModules.end();) {
        if (it->second.identity == module)
            it = eventModules.erase(it);
        else
            ++it;
    }
}
