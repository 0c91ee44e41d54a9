// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef SHOWCASE_MODULES_H
#define SHOWCASE_MODULES_H

#include <kavri/commandmodule.h>
#include <kavri/eventmodule.h>
#include <kavri/shareeventmodule.h>
#include <kavri/signaleventmodule.h>
#include <kavri/windowmodule.h>

#include <QtCore/QTimer>

class Showcase;
class ShowcaseWindow;

// A module that prints every request, its answer and its pushes.
class TracedModule : public EventModule
{
public:
    using EventModule::EventModule;

    bool onMessage(const std::string &eventName, json &parameter) final;

protected:
    // Handles the request; false hands it on to the shares.
    virtual bool handle(const std::string &eventName, json &parameter) = 0;
    void push(const std::string &eventName, const json &data);
    void pushToAll(const std::string &eventName, const json &data);
};

// Kavri's window module for the page's own title bar, traced, with the
// showcase's own window requests: opening windows, counting them and
// answering hit-test probes.
class ShowcaseWindowModule : public WindowModule
{
public:
    ShowcaseWindowModule(Showcase *showcase, ShowcaseWindow *window);

    bool onMessage(const std::string &eventName, json &parameter) override;

private:
    bool handleOwn(const std::string &eventName, json &parameter);

    Showcase *showcase;
    ShowcaseWindow *showcaseWindow;
};

// Plain requests with their error cases.
class DemoModule : public TracedModule
{
public:
    DemoModule() : TracedModule("demo") {}

protected:
    bool handle(const std::string &eventName, json &parameter) override;
};

// Pushes the time to its page every second.
class ClockModule : public TracedModule
{
public:
    ClockModule();

protected:
    bool handle(const std::string &eventName, json &parameter) override;

private:
    json now() const;

    QTimer timer;
    int seq = 0;
};

// Takes its time: answers a while later, so the page and the clock go on
// meanwhile.
class SlowModule : public TracedModule
{
public:
    SlowModule() : TracedModule("slow") {}

protected:
    bool handle(const std::string &eventName, json &parameter) override;
};

// What "words" counts.
struct WordCount
{
    int words = 0;
    int bytes = 0;
};
KAVRI_STRUCT(WordCount, words, bytes)

// A command module: "count" is a typed function of the text, answered from
// a pool thread through its QFuture. The page's calls are typed by the
// declarations written from it at build time (page/commands.js).
class WordsModule : public CommandModule
{
public:
    WordsModule();

    bool onMessage(const std::string &eventName, json &parameter) override;
};

// Fills the page's right-click menu and pushes the chosen action back.
class MenuModule : public TracedModule
{
public:
    explicit MenuModule(Showcase *showcase) : TracedModule("menu"), showcase(showcase) {}
    void contextMenu(const json &data, QMenu *menu) override;

protected:
    bool handle(const std::string &eventName, json &parameter) override;

private:
    Showcase *showcase;
};

// Broadcasts to every window's page.
class HubModule : public TracedModule
{
public:
    HubModule(Showcase *showcase, int windowId) : TracedModule("hub"), showcase(showcase), windowId(windowId) {}

protected:
    bool handle(const std::string &eventName, json &parameter) override;

private:
    Showcase *showcase;
    int windowId;
};

// The page's report of the tour.
class TourModule : public TracedModule
{
public:
    explicit TourModule(Showcase *showcase) : TracedModule("tour"), showcase(showcase) {}

protected:
    bool handle(const std::string &eventName, json &parameter) override;

private:
    Showcase *showcase;
};

// One counter for the whole application, reached through "demo" and "prefs".
class CounterShare : public ShareEventModule
{
public:
    bool onMessage(const std::string &eventName, json &parameter) override;

private:
    int value = 0;
    std::string lastVia;
};

// Preferences answered by a lambda on a SignalEventModule.
SignalEventModule *createPrefsModule(Showcase *showcase);

#endif // SHOWCASE_MODULES_H
