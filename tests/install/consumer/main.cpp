// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/eventmodule.h>
#include <kavri/signaleventmodule.h>

#include <cstdio>

// A module as an application writes one; Q_OBJECT makes the package's Qt
// provide moc as well.
class GreeterModule : public EventModule
{
    Q_OBJECT
public:
    GreeterModule() : EventModule("greeter") {}

    bool onMessage(const std::string &eventName, json &parameter) override
    {
        // Other events go to the base, which offers them to the attached shares; returning false
        // here instead would keep the fallback from being asked.
        if (eventName != "greet")
            return EventModule::onMessage(eventName, parameter);
        // A request without "data" gets a null there from operator[], and get() then throws a
        // type_error instead of greeting nobody.
        parameter["response"] = "hello " + parameter["data"].get<std::string>();
        return true;
    }
};

// Accepts whatever event it is offered, so its reply shows that the module passed the event on.
class FallbackShare : public ShareEventModule
{
public:
    bool onMessage(const std::string &, json &parameter) override
    {
        parameter["response"] = "fallback";
        return true;
    }
};

static int failures = 0;

// Counts and carries on, so one run reports all failed checks; main() turns the count into the
// exit code.
static void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "FAIL: %s\n", what);
        ++failures;
    }
}

int main()
{
    GreeterModule greeter;
    greeter.addShareEventModule(new FallbackShare);
    check(greeter.getName() == "greeter", "getName");
    // The name comes from moc's output; a class without Q_OBJECT would report its base's.
    check(std::string(greeter.metaObject()->className()) == "GreeterModule", "moc ran");

    json request = {{"module", "greeter"}, {"event", "greet"}, {"data", "page"}};
    check(greeter.onMessage("greet", request) && request["response"] == "hello page", "own handler");
    json other = {{"module", "greeter"}, {"event", "other"}};
    check(greeter.onMessage("other", other) && other["response"] == "fallback", "share handler");

    SignalEventModule signalling("signals");
    check(signalling.getName() == "signals", "signal module");
    // No dispatcher exists in this process: a broadcast reaches nobody.
    greeter.broadcast("tick", json::array({1, 2}));

    if (failures == 0)
        std::puts("consumer ok");
    return failures == 0 ? 0 : 1;
}

#include "main.moc"
