// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_WEBEVENTDISPATCH_H
#define KAVRI_WEBEVENTDISPATCH_H

#include <kavri/deferredreply.h>
#include <kavri/eventmodule.h>

#include <QtCore/QObject>
#include <QtCore/QString>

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
 * A request whose module took its DeferredReply is answered {"deferred":id}
 * at once, and its answer follows later as replyToWeb.
 * Every public slot is callable from the page, so none of them trusts its
 * arguments and no exception leaves them.
 */
class WebEventDispatch : public QObject
{
    Q_OBJECT
public:
    explicit WebEventDispatch(QObject *parent);
    ~WebEventDispatch() override;

    // Emits text as signalToWeb on every live dispatcher, oldest first.
    static void emitToAll(const QString &text);

    // DeferredReply::take: the reply of the request whose envelope this is,
    // among those in progress on the GUI thread.
    static DeferredReply takeReply(json &envelope);
    // Answers deferred request id with {member: value}; called on this
    // dispatcher's thread by the reply's route.
    void settleDeferred(quint64 id, const char *member, json value);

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

private:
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
    void callModule(EventModule *module, const std::string &eventName, json &request, json &reply);
    void showContextMenu(EventModule *module, json &request);
    void forgetModule(QObject *module);
    // Deletes a module that a table entry owned.
    static void release(EventModule *module);

    static std::vector<CallInProgress *> callStack;

    std::unordered_map<std::string, ModuleEntry> eventModules;
    std::shared_ptr<Kavri::ReplyRoute> replyRoute;
    // Deferred requests whose page waits for an answer.
    std::unordered_set<quint64> openReplies;
    quint64 lastReplyId = 0;
};

#endif // KAVRI_WEBEVENTDISPATCH_H
