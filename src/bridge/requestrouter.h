// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_REQUESTROUTER_H
#define KAVRI_REQUESTROUTER_H

#include <kavri/deferredreply.h>
#include <kavri/json.h>

#include "bridge/replyregistry.h"

#include <QtCore/QPoint>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringView>
#include <QtCore/QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;

namespace Kavri {

class BulkForm;
class DocumentLife;
class EventModule;
class MenuPresenter;
class ModuleRegistry;
class Outbox;
class ReplyRoute;
class UploadRouter;

/*
 * What the page's requests go through once the bridge has admitted them:
 * reading the text, cancels, uploads, the module by name, the call to it
 * (with the call in progress known to DeferredReply::take() and
 * EventModule::callerOrigin()), context menus, and the reply, now or, for a
 * deferred request, later. Nothing the page sends makes an exception leave
 * it.
 */
class RequestRouter
{
public:
    struct Parts
    {
        QObject *owner;          // destroyed with the router: a module's call may destroy it
        DocumentLife *life;
        ModuleRegistry *modules;
        ReplyRegistry *registry;
        UploadRouter *uploads;
        MenuPresenter *menus;
        BulkForm *bulk;
        Outbox *out;
        std::shared_ptr<ReplyRoute> route;
    };
    explicit RequestRouter(Parts parts);
    ~RequestRouter();
    RequestRouter(const RequestRouter &) = delete;
    RequestRouter &operator=(const RequestRouter &) = delete;

    // The reply to the request text msg, given in the swapped form when swapped.
    QString answer(QStringView msg, bool swapped = false);
    // Answers deferred request id with {member: value}, and "code" when one is given.
    void settle(quint64 id, const char *member, json value, std::string code);

    // Maps a point in page coordinates to a global one for the context menu;
    // without a mapper the owner widget's coordinates are the page's.
    void setPagePointMapper(std::function<QPoint(const QPointF &)> mapper) { pagePointMapper = std::move(mapper); }

    // DeferredReply::take: the reply of the request whose envelope this is,
    // among those in progress on the GUI thread.
    static DeferredReply takeReply(json &envelope);
    // EventModule::callerOrigin: the document of the innermost call in progress.
    static QUrl callerOrigin();

private:
    // A call into a module; the GUI thread keeps a stack of them.
    struct Call
    {
        RequestRouter *router = nullptr; // null once the router is gone
        json *envelope = nullptr;        // null for a menu: no reply to take
        std::string module;
        QUrl origin;
        ReplyRegistry::Ticket ticket;
        // A request read from a blob already has its ticket: a module that
        // takes the reply answers under that number.
        bool ticketGiven = false;
        bool taken = false;
        bool answered = false;
        json answer;
    };
    class CallScope;
    // A request read from a blob, answered under the number its notice was replied.
    struct BlobRequest
    {
        ReplyRegistry::Ticket ticket;
        bool later = false; // the module took the reply: it answers itself
    };

    void route(json &request, json &reply, BlobRequest *fromBlob = nullptr);
    void cancel(const json &cancel, json &reply);
    void readBlob(const json &url, json &reply);
    void readRequest(const json &url, json &reply);
    void answerRead(const ReplyRegistry::Ticket &ticket, std::vector<std::uint8_t> *bytes, const char *error);
    void postAnswer(quint64 id, json reply);
    void callModule(EventModule *module, const std::string &eventName, json &request, json &reply,
                    BlobRequest *fromBlob);
    void showContextMenu(EventModule *module, json &request, json &reply);
    QPoint mapPagePoint(const QPointF &point) const;

    static std::vector<Call *> calls;

    Parts parts;
    std::function<QPoint(const QPointF &)> pagePointMapper;
};

} // namespace Kavri

#endif // KAVRI_REQUESTROUTER_H
