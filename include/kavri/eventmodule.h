// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_EVENTMODULE_H
#define KAVRI_EVENTMODULE_H

#include <kavri/deferredreply.h>
#include <kavri/json.h>
#include <kavri/kavri_export.h>

#include <QtCore/QObject>
#include <QtCore/QPointer>

// Modules read and write the envelope's values.
#include <nlohmann/json.hpp>

#include <list>
#include <string>

class QMenu;
class ShareEventModule;
class WebEventDispatch;

/*!
 * A named handler of page requests.
 *
 * Derive from it and override onMessage() (and contextMenu() to offer a
 * context menu), then register the module with WebEngineView::addEventModule().
 * Requests a module does not handle itself are offered to its shares in the
 * order they were attached. send() pushes to the page of the view that
 * registered the module, broadcast() to every page in the process.
 *
 * A module lives on the GUI thread, where its handlers are called. send()
 * and broadcast() may also be called from any other thread while the module
 * lives: the push is written there and sent from the GUI thread, after the
 * pushes that thread made before it. To answer a request later, take its
 * DeferredReply in onMessage().
 */
class KAVRI_EXPORT EventModule : public QObject
{
    Q_OBJECT
public:
    explicit EventModule(std::string name);
    ~EventModule() override;

    const std::string getName();

    // Takes a share created with new; the last module holding it deletes it.
    void addShareEventModule(ShareEventModule *shareModule);

    // Answer by writing "response" or "error" into the envelope; return false
    // to decline. The default offers the request to the shares in order.
    virtual bool onMessage(const std::string &eventName, json &parameter);
    // Add actions to menu; the menu is shown at the cursor if it holds any.
    virtual void contextMenu(const json &data, QMenu *menu);

    void send(const std::string &eventName);
    void send(const std::string &eventName, const json &data);
    void broadcast(const std::string &eventName);
    void broadcast(const std::string &eventName, const json &data);

private:
    friend class WebEventDispatch;

    void sentToWeb(json &envelope);
    void broadcastToWeb(json &envelope);

    std::list<ShareEventModule *> shareModules;
    std::string name;
    // Guarded: a module may outlive the view that registered it.
    QPointer<WebEventDispatch> dispatcher;
};

#include <kavri/shareeventmodule.h>

#endif // KAVRI_EVENTMODULE_H
