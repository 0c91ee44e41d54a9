// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "appmodule.h"

#include <QtCore/QTime>

AppModule::AppModule()
    : CommandModule("app")
{
    // The page sends {name: "..."} or ["..."]; anything else is refused
    // before this runs. A CommandError's code reaches the page's KavriError.
    command("greet", {"name"}, [this](const std::string &name) {
        if (name.empty())
            throw CommandError("EMPTY_NAME", "say whom to greet");
        return Greeting{"Hello, " + name + "!", ++visits};
    });

    connect(&clock, &QTimer::timeout, this, [this] {
        send("clock", QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toStdString());
    });
    clock.start(1000);
}
