// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "modules.h"

#include "showcase.h"
#include "showcasewindow.h"
#include "trace.h"

#include <kavri/webengineview.h>

#include <QtCore/QDateTime>
#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QMenu>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Returns a copy, so a handler can write its response or error into the envelope without touching
// what it reads. An envelope without data gives null, which the checks below turn down.
json dataOf(const json &envelope)
{
    return envelope.value("data", json());
}

// Page data is whatever the page sent: look before reading a member.
bool isNumberAt(const json &data, const char *key)
{
    // value() throws on anything but an object, so that is tested first; a missing key then yields
    // null, which is no number.
    return data.is_object() && data.value(key, json()).is_number();
}

// A member of the wrong type counts as missing: {"name": 5} gives the fallback, as {} does.
std::string stringAt(const json &data, const char *key, const std::string &fallback = std::string())
{
    return data.is_object() && data.value(key, json()).is_string() ? data[key].get<std::string>() : fallback;
}

// Data that is present but null is still traced as data; only an absent key takes the shorter
// form.
void traceRequest(const std::string &module, const std::string &eventName, const json &envelope)
{
    if (envelope.contains("data"))
        trace("page", module, "request " + eventName, envelope["data"]);
    else
        trace("page", module, "request " + eventName);
}

// Runs handle between two trace lines and passes its verdict on unchanged. The outcome is read
// back from the envelope, so handle must work on the same parameter that is given here.
template<typename Handle>
bool traced(const std::string &module, const std::string &eventName, json &parameter, Handle handle)
{
    // Before handle runs, because the handler may change the envelope.
    traceRequest(module, eventName, parameter);
    const bool handled = handle();
    // A non-null error wins over any response. A handler that returned true without writing either
    // is traced with a null reply.
    if (!handled)
        trace(module, "page", "declined " + eventName);
    else if (parameter.contains("error") && !parameter["error"].is_null())
        trace(module, "page", "error", parameter["error"]);
    else
        trace(module, "page", "reply", parameter.value("response", json()));
    return handled;
}

} // namespace

// The subclass's handle() goes first and the base class is asked only if it returns false. A
// handler that refuses bad input must therefore set an error and still return true, or the event
// falls through.
bool TracedModule::onMessage(const std::string &eventName, json &parameter)
{
    return traced(getName(), eventName, parameter, [&] {
        return handle(eventName, parameter) || EventModule::onMessage(eventName, parameter);
    });
}

void TracedModule::push(const std::string &eventName, const json &data)
{
    trace(getName(), "page", "push " + eventName, data);
    send(eventName, data);
}

void TracedModule::pushToAll(const std::string &eventName, const json &data)
{
    trace(getName(), "every page", "broadcast " + eventName, data);
    broadcast(eventName, data);
}

// --- window ----------------------------------------------------------------

ShowcaseWindowModule::ShowcaseWindowModule(Showcase *showcase, ShowcaseWindow *window)
    : WindowModule(window)
    , showcase(showcase)
    , showcaseWindow(window)
{
    // State changes do not pass through TracedModule::push(), so the signal is where they get
    // traced.
    QObject::connect(this, &WindowModule::stateChanged,
                     [](const json &state) { trace("window", "page", "push state", state); });
}

bool ShowcaseWindowModule::onMessage(const std::string &eventName, json &parameter)
{
    return traced(getName(), eventName, parameter, [&] {
        return handleOwn(eventName, parameter) || WindowModule::onMessage(eventName, parameter);
    });
}

// Answers the showcase's own events; false hands the event on to WindowModule in onMessage().
bool ShowcaseWindowModule::handleOwn(const std::string &eventName, json &parameter)
{
    if (eventName == "open") {
        showcase->openWindow();
        // Read after openWindow() has returned, not before.
        parameter["response"] = {{"windows", showcase->windowCount()}};
    } else if (eventName == "windows") {
        parameter["response"] = {{"windows", showcase->windowCount()}};
    } else if (eventName == "probe") {
        // Asks the view exactly what the frameless helper asks on a hit test.
        const json &data = parameter["data"];
        // Missing data has become null through operator[] and fails here like any other wrong
        // shape.
        if (!isNumberAt(data, "x") || !isNumberAt(data, "y")) {
            parameter["error"] = "probe needs numbers x and y";
            return true;
        }
        // In the view's coordinates, fractions cut off (12.7 becomes 12); checkTitleBar() takes a
        // global point, hence the mapping below.
        const QPoint point(data["x"].get<int>(), data["y"].get<int>());
        WebEngineView *view = showcaseWindow->view();
        const bool caption = view->checkTitleBar(view->mapToGlobal(point));
        // Counts only probes that reached the view, not those refused for their arguments.
        ++showcase->probes;
        parameter["response"] = {{"caption", caption}};
    } else {
        return false;
    }
    return true;
}

// --- demo ------------------------------------------------------------------

bool DemoModule::handle(const std::string &eventName, json &parameter)
{
    const json data = dataOf(parameter);
    if (eventName == "greet") {
        const std::string name = stringAt(data, "name");
        // True for a missing name, an empty one and one made of spaces and tabs alone. Other names
        // are greeted as sent, outer blanks included.
        if (name.find_first_not_of(" \t") == std::string::npos) {
            parameter["error"] = {{"code", "empty-name"}, {"message", "Tell me your name first."}};
            return true;
        }
        parameter["response"] = {{"greeting", "Hello, " + name + "!"}};
        return true;
    }
    if (eventName == "divide") {
        if (!isNumberAt(data, "a") || !isNumberAt(data, "b")) {
            parameter["error"] = "a and b must be numbers";
            return true;
        }
        const double a = data["a"].get<double>();
        const double b = data["b"].get<double>();
        // Dividing doubles by zero would give infinity or NaN, which JSON has no number for.
        if (b == 0) {
            parameter["error"] = "division by zero";
            return true;
        }
        parameter["response"] = {{"result", a / b}};
        return true;
    }
    return false;
}

// --- clock -----------------------------------------------------------------

ClockModule::ClockModule()
    : TracedModule("clock")
{
    timer.setInterval(1000);
    // The timer is a member, so the connection cannot outlive the module the lambda points to.
    QObject::connect(&timer, &QTimer::timeout, [this] {
        // Raised before now() builds the tick, so every tick carries a new number, while a "now"
        // request repeats that of the latest tick.
        ++seq;
        push("tick", now());
    });
    timer.start();
}

json ClockModule::now() const
{
    const QDateTime time = QDateTime::currentDateTime();
    return {{"time", time.toString(QStringLiteral("HH:mm:ss")).toStdString()},
            {"date", time.toString(QStringLiteral("dddd, d MMMM")).toStdString()},
            {"seq", seq}};
}

bool ClockModule::handle(const std::string &eventName, json &parameter)
{
    if (eventName != "now")
        return false;
    parameter["response"] = now();
    return true;
}

// --- slow ------------------------------------------------------------------

bool SlowModule::handle(const std::string &eventName, json &parameter)
{
    if (eventName != "work")
        return false;
    const json data = dataOf(parameter);
    // Only a JSON integer is taken: 300 is used, but 300.0 and "300" both fall back to 1500.
    const int ms = data.is_object() && data.value("ms", json()).is_number_integer() ? data["ms"].get<int>() : 1500;
    // Answered later through the reply; the module returns at once. The job
    // reports its progress to the document that asked only, and stops as
    // soon as nobody waits (the page cancelled, reloaded or went).
    auto reply = std::make_shared<DeferredReply>(DeferredReply::take(parameter));
    // Keeps the job between 0 and 10 seconds: -5 becomes 0 and 60000 becomes 10000.
    const int total = std::max(0, std::min(ms, 10000));
    // A child of the module, so a job still running is deleted with it.
    auto *job = new QTimer(this);
    job->setInterval(250);
    // On the heap because the lambda's own captures are const and the count must last from tick to
    // tick.
    auto elapsed = std::make_shared<int>(0);
    connect(job, &QTimer::timeout, this, [this, job, reply, elapsed, total, ms] {
        *elapsed += job->interval();
        // Time is counted in whole ticks. With a total of 600 the page gets progress at 250 and
        // 500 and the answer at 750; a total of 0 is answered at the first tick.
        if (*elapsed < total) {
            reply->send("progress", {{"done", *elapsed}, {"of", total}});
            return;
        }
        // Not a plain delete: the timer is still emitting, and deleting it would destroy this
        // lambda and its captures while they are in use.
        job->deleteLater();
        const json answer = {{"done", true}, {"ms", ms}};
        // traced() returned long before this tick, so the job has to trace its answer itself.
        trace(getName(), "page", "later answer", answer);
        reply->answer(answer);
    });
    reply->whenNotWaiting(job, [this, job] {
        trace(getName(), "page", "job stopped", "nobody waits");
        // Without the timer there are no more ticks, so nothing is sent or answered after this.
        job->deleteLater();
    });
    job->start();
    return true;
}

// --- menu ------------------------------------------------------------------

void MenuModule::contextMenu(const json &data, QMenu *menu)
{
    const std::string file = stringAt(data, "file", "this item");
    trace("page", getName(), "context-menu", data);

    // "system" and an unset theme both get the light menu.
    const bool dark = showcase->prefs.value("theme", "") == "dark";
    menu->setStyleSheet(dark
        ? QStringLiteral("QMenu { background: #23262e; color: #e7e9ee; border: 1px solid #3a3e48; padding: 5px; }"
                         "QMenu::item { padding: 6px 28px 6px 14px; border-radius: 5px; }"
                         "QMenu::item:selected { background: #3b6cf6; color: white; }"
                         "QMenu::separator { height: 1px; background: #3a3e48; margin: 5px 8px; }")
        : QStringLiteral("QMenu { background: white; color: #1b1f2a; border: 1px solid #d4d7de; padding: 5px; }"
                         "QMenu::item { padding: 6px 28px 6px 14px; border-radius: 5px; }"
                         "QMenu::item:selected { background: #3b6cf6; color: white; }"
                         "QMenu::separator { height: 1px; background: #e4e6eb; margin: 5px 8px; }"));

    // The entry with null pointers stands for the separator. Labels are UTF-8 because of the
    // ellipsis.
    const struct { const char *id; const char *label; } entries[] = {
        {"open", "Open"}, {"rename", "Rename…"}, {"duplicate", "Duplicate"}, {nullptr, nullptr}, {"trash", "Move to Trash"},
    };
    QAction *tourChoice = nullptr;
    for (const auto &entry : entries) {
        // Has to come before the id is used below, since neither QString::fromLatin1 nor
        // std::string would give a usable name for null.
        if (!entry.id) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(QString::fromUtf8(entry.label));
        // The name the page's contextMenu() resolves with.
        action->setObjectName(QString::fromLatin1(entry.id));
        const json choice = {{"action", entry.id}, {"label", entry.label}, {"file", file}};
        // choice is captured by value because the action fires after this method has returned.
        QObject::connect(action, &QAction::triggered, [this, choice] {
            ++showcase->menuChoices;
            push("menu-action", choice);
        });
        if (std::string(entry.id) == "duplicate")
            tourChoice = action;
    }
    ++showcase->menusShown;

    if (showcase->touring()) {
        // Nobody clicks during the tour: choose after the menu has been seen.
        // Chosen as a key press does, so the menu reports the choice.
        QTimer::singleShot(700, menu, [menu, tourChoice] {
            // Return triggers the active item, so one must be made active first. With the menu as
            // the timer's context the call is dropped if the menu is destroyed earlier, and the
            // action, which the menu owns, is never used after it.
            menu->setActiveAction(tourChoice);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(menu, &press);
        });
    }
}

// Takes no requests of its own, so each goes on to EventModule::onMessage(); the work is done in
// contextMenu().
bool MenuModule::handle(const std::string &, json &)
{
    return false;
}

// --- hub -------------------------------------------------------------------

bool HubModule::handle(const std::string &eventName, json &parameter)
{
    const json data = dataOf(parameter);
    if (eventName == "broadcast") {
        const std::string text = stringAt(data, "text");
        if (text.empty()) {
            parameter["error"] = "nothing to broadcast";
            return true;
        }
        // Cleared before the push so that acks to this broadcast start from 0. The count lives in
        // the showcase, not in this module, so a new broadcast restarts it for all.
        showcase->broadcastAcks = 0;
        pushToAll("announce", {{"text", text}, {"from", windowId}});
        // The number of acks to expect: with three windows, "acks" should climb to 3.
        parameter["response"] = {{"pages", showcase->windowCount()}};
    } else if (eventName == "ack") {
        ++showcase->broadcastAcks;
        parameter["response"] = {{"acks", showcase->broadcastAcks}};
    } else if (eventName == "acks") {
        // Reads the count without raising it, so a page can poll.
        parameter["response"] = {{"acks", showcase->broadcastAcks}};
    } else {
        return false;
    }
    return true;
}

// --- tour ------------------------------------------------------------------

bool TourModule::handle(const std::string &eventName, json &parameter)
{
    const json data = dataOf(parameter);
    if (eventName == "step") {
        showcase->tourStep(data);
        parameter["response"] = true;
    } else if (eventName == "finish") {
        showcase->finishTour(data);
        parameter["response"] = true;
    } else if (eventName == "peer-ready") {
        // Kept in the showcase, so one window's page can ask through "peers" how many others have
        // reported.
        ++showcase->peersReady;
        parameter["response"] = true;
    } else if (eventName == "peers") {
        parameter["response"] = {{"ready", showcase->peersReady}};
    } else {
        return false;
    }
    return true;
}

// --- counter share ---------------------------------------------------------

bool CounterShare::onMessage(const std::string &eventName, json &parameter)
{
    if (eventName != "count" && eventName != "counter")
        return false;
    // The envelope names the module that consulted us.
    const std::string via = parameter.value("module", std::string());
    // Only "count" changes anything; "counter" just reads. The reply's via is the module of the
    // last count, not of this request: a count through one module and then a read through another
    // still names the first.
    if (eventName == "count") {
        ++value;
        lastVia = via;
    }
    trace("counter share", via, eventName, value);
    parameter["response"] = {{"value", value}, {"via", lastVia}};
    return true;
}

// --- prefs -----------------------------------------------------------------

SignalEventModule *createPrefsModule(Showcase *showcase)
{
    // Created without a parent, so its lifetime is up to the caller.
    auto *prefs = new SignalEventModule("prefs");
    QObject::connect(prefs, &SignalEventModule::onmessage, [showcase, prefs](const std::string &eventName, json &parameter) {
        // traced() is not used here, so every way out below traces its own outcome.
        traceRequest("prefs", eventName, parameter);
        if (eventName != "get" && eventName != "set")
            return false; // counting goes to the share
        const json data = dataOf(parameter);
        if (eventName == "set") {
            if (!data.is_object()) {
                parameter["error"] = "set needs an object";
                trace("prefs", "page", "error", parameter["error"]);
                return true;
            }
            if (data.contains("theme")) {
                const json &theme = data["theme"];
                // Checked before anything is stored, so a bad theme refuses the whole request:
                // {"theme": "blue", "accent": "red"} leaves the accent alone too. Values that are
                // not strings equal none of the three and are refused as well.
                if (theme != "system" && theme != "light" && theme != "dark") {
                    // dump() would put quotes around a string, so it serves only the other types.
                    parameter["error"] = "unknown theme: " + (theme.is_string() ? theme.get<std::string>() : theme.dump());
                    trace("prefs", "page", "error", parameter["error"]);
                    return true;
                }
                showcase->prefs["theme"] = theme;
            }
            // Unlike a bad theme, an accent that is not a string is skipped without an error.
            if (data.contains("accent") && data["accent"].is_string())
                showcase->prefs["accent"] = data["accent"];
            trace("prefs", "every page", "broadcast prefs", showcase->prefs);
            // Sends the whole set of preferences, not just the change, and does so even if the
            // request changed nothing.
            prefs->broadcast("prefs", showcase->prefs);
        }
        // Shared by "get" and "set": both answer with the full preferences as they now stand.
        parameter["response"] = showcase->prefs;
        trace("prefs", "page", "reply", showcase->prefs);
        return true;
    });
    return prefs;
}
