// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef APPMODULE_H
#define APPMODULE_H

#include <kavri/commandmodule.h>

#include <QtCore/QTimer>

// What "greet" answers; KAVRI_STRUCT lets it cross the bridge and gives the
// page its TypeScript interface, kavri.commands.Greeting.
struct Greeting
{
    std::string text;
    int visits = 0;
};
KAVRI_STRUCT(Greeting, text, visits)

// The application's own module, "app": the command "greet", which the page
// calls with typed arguments, and the push "clock" every second.
class AppModule : public CommandModule
{
public:
    AppModule();

private:
    QTimer clock;
    int visits = 0;
};

#endif // APPMODULE_H
