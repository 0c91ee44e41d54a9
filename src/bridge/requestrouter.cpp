// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bridge/requestrouter.h"

#include <kavri/eventmodule.h>

#include "bridge/channeltext.h"
#include "bridge/documentlife.h"
#include "bridge/failuretext.h"
#include "bridge/menupresenter.h"
#include "bridge/moduleregistry.h"
#include "bridge/outbox.h"
#include "bridge/replyroute.h"
#include "bridge/replystate.h"
#include "bulk/bulkform.h"
#include "bulk/uploadrouter.h"
#include "json/jsonwriter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtGui/QCursor>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

namespace Kavri {

namespace {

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

// Error replies may quote exception texts, which need not be valid UTF-8.
QString writeFailure(const json &reply)
{
    const std::string text = reply.dump(-1, ' ', false, json::error_handler_t::replace);
    return QString::fromUtf8(text.data(), int(text.size()));
}

// The module and event a request named, for the errors that answer it.
struct Names
{
    json module;
    json event;
};

Names namesOf(const json &request)
{
    Names names;
    if (const json *module = member(request, "module"); module && module->is_string())
        names.module = *module;
    if (const json *event = member(request, "event"); event && event->is_string())
        names.event = *event;
    return names;
}

// One of Kavri's own errors: the text pages have always read, a stable code
// beside it, and the module and event when the request named them.
json errorReply(const char *code, std::string text, const Names &names)
{
    json reply = {{"error", std::move(text)}, {"code", code}};
    if (!names.module.is_null())
        reply["module"] = names.module;
    if (!names.event.is_null())
        reply["event"] = names.event;
    return reply;
}

void fail(json &reply, const char *code, std::string text, const json &request)
{
    reply = errorReply(code, std::move(text), namesOf(request));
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

// A settled request's answer, now or later: {member: value}, with its code.
json settledAnswer(const char *member, json value, std::string code)
{
    json answer = json::object();
    if (!value.is_null())
        answer[member] = std::move(value);
    if (!code.empty())
        answer["code"] = std::move(code);
    return answer;
}

} // namespace

std::vector<RequestRouter::Call *> RequestRouter::calls;

// A call on the stack while its module runs, however the module leaves.
class RequestRouter::CallScope
{
public:
    explicit CallScope(Call &call) : call(call) { calls.push_back(&call); }
    ~CallScope() { calls.erase(std::find(calls.begin(), calls.end(), &call)); }
    CallScope(const CallScope &) = delete;
    CallScope &operator=(const CallScope &) = delete;

private:
    Call &call;
};

RequestRouter::RequestRouter(Parts parts)
    : parts(std::move(parts))
{
}

RequestRouter::~RequestRouter()
{
    for (Call *call : calls) {
        if (call->router == this)
            call->router = nullptr;
    }
}

QString RequestRouter::answer(QStringView msg, bool swapped)
{
    json request;
    try {
        request = swapped ? readSwappedChannelText(msg) : readChannelText(msg);
    } catch (...) {
        return writeFailure(
            errorReply(ErrorCode::BadRequest, "bad request: " + describeFailure(std::current_exception()), {}));
    }
    if (!request.is_object() && !request.is_null())
        return writeFailure(errorReply(ErrorCode::BadRequest, "bad request: the envelope must be a JSON object", {}));

    // Taken now: the module may change the envelope, the names included.
    const Names names = namesOf(request);
    json reply = json::object();
    const QPointer<QObject> alive(parts.owner);
    try {
        route(request, reply);
    } catch (...) {
        return writeFailure(
            errorReply(ErrorCode::ModuleFailed, "module failed: " + describeFailure(std::current_exception()), names));
    }

    try {
        // The module's call may have destroyed us: then the plain form, which needs nothing of ours.
        return alive ? parts.bulk->ofReply(reply) : writeChannelText(reply);
    } catch (...) {
        return writeFailure(
            errorReply(ErrorCode::BadReply, "bad reply: " + describeFailure(std::current_exception()), names));
    }
}

void RequestRouter::route(json &request, json &reply, BlobRequest *fromBlob)
{
    if (const json *cancelled = member(request, "cancel")) {
        cancel(*cancelled, reply);
        return;
    }
    // A part of an upload names no module; the request it is for names both.
    const json *upload = member(request, "kavriUpload");
    const json *text = member(request, "kavriRequest");
    if ((upload || text) && !member(request, "module")) {
        const json *blob = upload ? member(*upload, "blob") : text;
        // Its answer has a number already, which a second read cannot share.
        if (fromBlob && blob) {
            fail(reply, ErrorCode::BadRequest, "bad request: a request read from a blob cannot ask for another blob",
                 request);
            return;
        }
        if (!upload) {
            readRequest(*text, reply);
            return;
        }
        if (blob) {
            readBlob(*blob, reply);
            return;
        }
        reply = parts.uploads->receivePart(*upload);
        if (member(reply, "error"))
            reply["code"] = ErrorCode::BadUpload;
        return;
    }
    const json &moduleName = request["module"];
    if (!moduleName.is_string()) {
        fail(reply, ErrorCode::NoModuleName, "need module name", request);
        return;
    }
    // A module the document may not use is one it cannot find.
    EventModule *module = parts.modules->find(moduleName.get_ref<const std::string &>(), parts.life->origin());
    if (!module) {
        fail(reply, ErrorCode::UnknownModule, "can't find module handler", request);
        return;
    }
    const std::string eventName = eventNameOf(request);
    if (upload) {
        std::string error;
        if (!parts.uploads->attach(request, error)) {
            fail(reply, ErrorCode::BadUpload, error, request);
            return;
        }
    }

    if (eventName == "context-menu") {
        showContextMenu(module, request, reply);
        return;
    }

    callModule(module, eventName, request, reply, fromBlob);
}

void RequestRouter::cancel(const json &cancelled, json &reply)
{
    if (!cancelled.is_number_unsigned() || cancelled.get<quint64>() == 0) {
        reply = errorReply(ErrorCode::BadCancel, "bad cancel: expected the number of a deferred request", {});
        return;
    }
    reply["data"] = parts.registry->cancel(cancelled.get<quint64>(), parts.life->current());
}

void RequestRouter::readBlob(const json &url, json &reply)
{
    if (!parts.uploads->mayRead(url)) {
        reply = errorReply(ErrorCode::BadUpload, UploadRouter::notABlob(), {});
        return;
    }
    const ReplyRegistry::Ticket ticket = parts.registry->issue(parts.life->current());
    const quint64 id = ticket.id;
    auto finished = [router = this, alive = QPointer<QObject>(parts.owner), id](json taken) {
        if (!alive)
            return;
        if (const json *failure = member(taken, "error"))
            router->settle(id, "error", *failure, ErrorCode::BadUpload);
        else
            router->settle(id, "kavriUpload", std::move(taken["kavriUpload"]), std::string());
    };
    // Its document has gone, or the page gave up: then nobody wants the bytes.
    auto wanted = [state = ticket.state] { return state->isWaiting(); };
    if (!parts.uploads->readBlob(url, std::move(wanted), std::move(finished))) {
        ticket.state->stop();
        reply = errorReply(ErrorCode::BadUpload, UploadRouter::notABlob(), {});
        return;
    }
    parts.registry->open(ticket);
    reply["deferred"] = id;
}

void RequestRouter::readRequest(const json &url, json &reply)
{
    if (!parts.uploads->mayRead(url)) {
        reply = errorReply(ErrorCode::BadUpload, UploadRouter::notABlob(), {});
        return;
    }
    const ReplyRegistry::Ticket ticket = parts.registry->issue(parts.life->current());
    auto done = [router = this, alive = QPointer<QObject>(parts.owner), ticket](std::vector<std::uint8_t> *bytes,
                                                                             const char *error) {
        if (alive)
            router->answerRead(ticket, bytes, error);
    };
    auto wanted = [state = ticket.state] { return state->isWaiting(); };
    if (!parts.uploads->readText(url, std::move(wanted), std::move(done))) {
        ticket.state->stop();
        reply = errorReply(ErrorCode::BadUpload, UploadRouter::notABlob(), {});
        return;
    }
    parts.registry->open(ticket);
    reply["deferred"] = ticket.id;
}

void RequestRouter::answerRead(const ReplyRegistry::Ticket &ticket, std::vector<std::uint8_t> *bytes,
                               const char *error)
{
    json reply = json::object();
    json request;
    bool read = false;
    if (!bytes) {
        reply = errorReply(ErrorCode::BadUpload, error, {});
    } else {
        // Read as answer() reads a text on the channel, with the same errors.
        try {
            request = readChannelBytes(reinterpret_cast<const char *>(bytes->data()), bytes->size());
            read = true;
        } catch (...) {
            reply = errorReply(ErrorCode::BadRequest, "bad request: " + describeFailure(std::current_exception()), {});
        }
        // The text is no longer needed while the module runs.
        std::vector<std::uint8_t>().swap(*bytes);
        if (read && !request.is_object() && !request.is_null()) {
            reply = errorReply(ErrorCode::BadRequest, "bad request: the envelope must be a JSON object", {});
            read = false;
        }
    }
    if (read) {
        const Names names = namesOf(request);
        BlobRequest blob{ticket};
        const QPointer<QObject> alive(parts.owner);
        try {
            route(request, reply, &blob);
        } catch (...) {
            reply = errorReply(ErrorCode::ModuleFailed, "module failed: " + describeFailure(std::current_exception()),
                               names);
        }
        // Gone with the module's call, or the module answers itself.
        if (!alive || blob.later)
            return;
    }
    postAnswer(ticket.id, std::move(reply));
}

void RequestRouter::callModule(EventModule *module, const std::string &eventName, json &request, json &reply,
                               BlobRequest *fromBlob)
{
    Call call;
    call.router = this;
    call.envelope = &request;
    call.module = module->getName();
    call.origin = parts.life->origin();
    call.ticket.document = parts.life->current();
    if (fromBlob) {
        call.ticket = fromBlob->ticket;
        call.ticketGiven = true;
    }
    bool handled = false;
    {
        const CallScope scope(call);
        handled = module->onMessage(eventName, request);
    }
    // Answered before the call returned: the page never learns it was taken.
    if (call.answered) {
        reply = std::move(call.answer);
        return;
    }
    if (call.ticketGiven) {
        // Open since the read began; the module answers under its number.
        if (call.taken) {
            fromBlob->later = true;
            return;
        }
    } else if (call.taken) {
        // The call may have run an event loop in which its document went,
        // or the router itself: then nobody waits for the answer.
        if (call.router && parts.life->current() == call.ticket.document)
            parts.registry->open(call.ticket);
        else
            call.ticket.state->stop();
        reply["deferred"] = call.ticket.id;
        return;
    }
    if (!handled) {
        reply = errorReply(ErrorCode::UnhandledEvent, eventName + " have not any handler",
                           {json(call.module), eventName.empty() ? json() : json(eventName)});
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

DeferredReply RequestRouter::takeReply(json &envelope)
{
    if (!onGuiThread())
        return DeferredReply();
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
        Call *call = *it;
        if (call->envelope != &envelope)
            continue;
        if (call->taken || !call->router)
            return DeferredReply();
        call->taken = true;
        if (!call->ticketGiven)
            call->ticket = call->router->parts.registry->issue(call->ticket.document);
        auto d = std::make_unique<DeferredReplyPrivate>();
        d->route = call->router->parts.route;
        d->ticket = call->ticket;
        d->module = call->module;
        return DeferredReply(std::move(d));
    }
    return DeferredReply();
}

QUrl RequestRouter::callerOrigin()
{
    if (!onGuiThread() || calls.empty())
        return QUrl();
    return calls.back()->origin;
}

void RequestRouter::settle(quint64 id, const char *member, json value, std::string code)
{
    for (Call *call : calls) {
        if (call->router == this && call->ticket.id == id) {
            call->answered = true;
            call->answer = settledAnswer(member, std::move(value), std::move(code));
            return;
        }
    }
    postAnswer(id, settledAnswer(member, std::move(value), std::move(code)));
}

void RequestRouter::postAnswer(quint64 id, json reply)
{
    // Already answered, cancelled, or its document has gone.
    quint64 document = 0;
    if (!parts.registry->settle(id, document))
        return;
    reply["deferred"] = id;
    OutgoingText text;
    try {
        text = writeOutgoingText(reply);
    } catch (...) {
        json failure = errorReply(ErrorCode::BadReply, "bad reply: " + describeFailure(std::current_exception()), {});
        failure["deferred"] = id;
        text = writeFailure(failure);
    }
    parts.out->post(std::move(text), Outbox::Kind::Answer, document);
}

void RequestRouter::showContextMenu(EventModule *module, json &request, json &reply)
{
    std::optional<QPointF> position;
    if (!readMenuPosition(request, position)) {
        fail(reply, ErrorCode::BadMenuPosition,
             "bad menu position: expected {\"x\":number,\"y\":number} in page coordinates", request);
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

    const QPointer<QObject> alive(parts.owner);
    const quint64 document = parts.life->current();
    // On the call stack for callerOrigin(); it has no envelope to take a reply from.
    Call call;
    call.router = this;
    call.module = moduleName;
    call.origin = parts.life->origin();
    call.ticket.document = document;
    {
        const CallScope scope(call);
        const json &data = request["data"];
        if (data.is_object()) {
            module->contextMenu(data, menu);
        } else if (data.is_string()) {
            module->contextMenu(json(data.get<std::string>()), menu);
        } else {
            module->contextMenu(json(writeJson(data)), menu);
        }
    }
    // The module's call may have destroyed the module, the menu or us, and
    // a nested event loop may have seen the document go.
    if (!alive || parts.life->current() != document)
        return;

    const QPoint at = position ? mapPagePoint(*position) : QCursor::pos();
    QMenu *shown = menu;
    menu = nullptr;
    parts.menus->present(shown, moduleName, at);
}

QPoint RequestRouter::mapPagePoint(const QPointF &point) const
{
    if (pagePointMapper)
        return pagePointMapper(point);
    if (const auto *widget = qobject_cast<const QWidget *>(parts.owner->parent()))
        return widget->mapToGlobal(point.toPoint());
    return point.toPoint();
}

} // namespace Kavri
