// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "appmodule.h"

#include <kavri/deferredreply.h>

#include <QtCore/QTime>

#include <memory>

AppModule::AppModule()
    : EventModule("app")
{
    connect(&clock, &QTimer::timeout, this, [this] {
        send("clock", QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toStdString());
    });
    clock.start(1000);
}

bool AppModule::onMessage(const std::string &eventName, json &envelope)
{
    if (eventName != "greet")
        return EventModule::onMessage(eventName, envelope);
    const json &data = envelope["data"];
    if (!data.is_object() || !data.value("name", json()).is_string()) {
        envelope["error"] = "greet needs {name: string}";
        return true;
    }
    // The page waits, the GUI thread does not: answer when the work is done.
    // The reply may also be moved to a worker thread and answered there.
    auto reply = std::make_shared<DeferredReply>(DeferredReply::take(envelope));
    const std::string name = data["name"];
    QTimer::singleShot(300, this, [reply, name] { reply->answer("Hello, " + name + "!"); });
    return true;
}
