// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef APPMODULE_H
#define APPMODULE_H

#include <kavri/eventmodule.h>

#include <QtCore/QTimer>

// The application's own module, "app": answers "greet" later, as slow work
// would, and pushes the time to the page as "clock" every second.
class AppModule : public EventModule
{
public:
    AppModule();

    bool onMessage(const std::string &eventName, json &envelope) override;

private:
    QTimer clock;
};

#endif // APPMODULE_H
