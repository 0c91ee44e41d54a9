// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_WEBEVENTDISPATCH_H
#define KAVRI_WEBEVENTDISPATCH_H

#include <kavri/eventmodule.h>

#include <QtCore/QObject>
#include <QtCore/QString>

#include <list>
#include <string>
#include <unordered_map>

class QMenu;

/*
 * The object a page reaches through its web channel as "WebEventDispatch".
 * It routes the page's requests to modules by name, carries the modules'
 * pushes back as signalToWeb, and re-emits system events as kavriSystemEvent.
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

Q_SIGNALS:
    void signalToWeb(const QString &json);
    bool kavriSystemEvent(const std::string &eventName, json &parameter);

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

    void handleRequest(json &request, json &reply);
    void showContextMenu(EventModule *module, json &request);
    void forgetModule(QObject *module);

    std::unordered_map<std::string, ModuleEntry> eventModules;
};

#endif // KAVRI_WEBEVENTDISPATCH_H
