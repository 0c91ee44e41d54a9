// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Request and system-event texts from a hostile page, straight into the
// dispatcher's slots. Besides crashes and sanitizer reports, every reply is
// checked against what the envelope rules say it must be.
#include "echomodule.h"
#include "fuzzsupport.h"

#include "bridge/channeltext.h"
#include "bridge/webeventdispatch.h"

#include <kavri/eventmodule.h>
#include <kavri/shareeventmodule.h>
#include <kavri/signaleventmodule.h>

#include <climits>
#include <cstdint>
#include <stdexcept>

namespace {

// n + 1 for an int n whose successor is an int too; anything else throws,
// since get<int>() of a number beyond int, or INT_MAX + 1, is undefined.
int successor(const json &n)
{
    // is_number_integer() is also true for unsigned numbers, so this test comes first. Otherwise a
    // value above INT64_MAX would be read as a signed one.
    if (n.is_number_unsigned()) {
        const auto value = n.get<std::uint64_t>();
        if (value < std::uint64_t(INT_MAX))
            return int(value) + 1;
    } else if (n.is_number_integer()) {
        const auto value = n.get<std::int64_t>();
        // The bounds are checked in 64 bits, before the cast. 2147483646 gives 2147483647, while
        // 2147483647 goes on to the throw, as do 1.0 and "1".
        if (value >= INT_MIN && value < INT_MAX)
            return int(value) + 1;
    }
    throw std::out_of_range("n is not an int below INT_MAX");
}

using KavriTest::EchoModule;

// Writes a response and then declines. The reply must not show that response: checkRequest expects
// only the "have not any handler" error.
class DecliningModule : public EventModule
{
public:
    DecliningModule() : EventModule("decline") {}
    bool onMessage(const std::string &, json &parameter) override
    {
        parameter["response"] = "ignored";
        return false;
    }
};

// Fails in several ways: with an int, which no handler for std::exception catches, with a
// std::runtime_error, and with the json exceptions that at() throws when "data" is no object or
// has no "n". checkRequest holds its replies to the envelope's shape only.
class ThrowingModule : public EventModule
{
public:
    ThrowingModule() : EventModule("throw") {}
    bool onMessage(const std::string &eventName, json &parameter) override
    {
        if (eventName == "int")
            throw 42;
        if (eventName == "std")
            throw std::runtime_error("module gave up");
        // Throws for most data the page sends.
        parameter["response"] = successor(parameter["data"].at("n"));
        return true;
    }
    void contextMenu(const json &data, QMenu *) override
    {
        // The type is tested first because get<std::string>() throws a json exception of its own
        // for other types.
        if (data.is_string() && data.get<std::string>() == "boom")
            throw std::logic_error("menu failed");
    }
};

// Answers "a"; writes an error for everything else and declines.
class ShareA : public ShareEventModule
{
public:
    bool onMessage(const std::string &eventName, json &parameter) override
    {
        if (eventName == "a") {
            parameter["response"] = "A";
            return true;
        }
        // The error stays in the envelope although the event is declined, so whatever handles the
        // envelope next finds it already set.
        parameter["error"] = "A declined " + eventName;
        return false;
    }
};

// Takes the events that begin with 'b' and returns their data. Together with ShareA this leaves
// names such as "c" that both decline.
class ShareB : public ShareEventModule
{
public:
    bool onMessage(const std::string &eventName, json &parameter) override
    {
        if (!eventName.empty() && eventName[0] == 'b') {
            parameter["response"] = parameter["data"];
            return true;
        }
        return false;
    }
};

// Replaces the whole envelope with the page's data, whatever that is.
class ManglingModule : public EventModule
{
public:
    ManglingModule() : EventModule("mangle") {}
    bool onMessage(const std::string &, json &parameter) override
    {
        // The data is copied out first, since it is a child of the value being replaced.
        // Afterwards the envelope may be a number, a string or an array, with no "response" to
        // look up.
        json data = parameter["data"];
        parameter = std::move(data);
        return true;
    }
};

class BadUtf8Module : public EventModule
{
public:
    BadUtf8Module() : EventModule("badutf8") {}
    bool onMessage(const std::string &eventName, json &parameter) override
    {
        // The byte 0xff occurs nowhere in valid UTF-8, and the json library's dump() throws on it
        // by default. The reply must parse as JSON all the same.
        parameter["response"] = "\xff" + eventName;
        return true;
    }
};

struct Host
{
    WebEventDispatch dispatch{nullptr};
    SignalEventModule *signal = new SignalEventModule("signal");

    Host()
    {
        dispatch.addEventModule(new EchoModule);
        dispatch.addEventModule(new DecliningModule);
        dispatch.addEventModule(new ThrowingModule);
        dispatch.addEventModule(new ManglingModule);
        dispatch.addEventModule(new BadUtf8Module);

        auto *shared = new EventModule("shared");
        auto *b = new ShareB;
        shared->addShareEventModule(new ShareA);
        shared->addShareEventModule(b);
        shared->addShareEventModule(b);
        dispatch.addEventModule(shared);

        SignalEventModule *module = signal;
        QObject::connect(signal, &SignalEventModule::onmessage, signal,
                         [module](const std::string &eventName, json &parameter) {
                             const json &data = parameter["data"];
                             if (data.is_object() && data.contains("push")) {
                                 module->send(eventName, data["push"]);
                                 module->broadcast(eventName, data["push"]);
                             }
                             parameter["response"] = json::array({eventName, data});
                             return eventName != "no";
                         });
        signal->addShareEventModule(new ShareA);
        dispatch.addEventModule(signal);

        QObject::connect(&dispatch, &WebEventDispatch::signalToWeb, &dispatch, [](const QString &push) {
            const json text = json::parse(push.toUtf8().toStdString());
            // The pushes of one turn after its first travel as one array of them.
            if (text.is_array() && text.size() < 2)
                KavriFuzz::fail("batch of fewer than two pushes", push);
            for (const json &envelope : text.is_array() ? text : json::array({text})) {
                if (!envelope.is_object() || !envelope.contains("event") || !envelope.contains("module"))
                    KavriFuzz::fail("push is not an envelope", push);
            }
        });
        QObject::connect(&dispatch, &WebEventDispatch::kavriSystemEvent, &dispatch,
                         [](const std::string &eventName, json &parameter) {
                             if (eventName == "throw")
                                 throw std::runtime_error("receiver failed");
                             int regions = 0;
                             for (const json &item : parameter["data"])
                                 regions += item.is_object() ? 1 : 0;
                             parameter["regions"] = regions;
                             return eventName == "titlebar-hover";
                         });
    }
};

// Counts the nested arrays and objects: 5 has depth 0, [] has 1 and {"a": [1]} has 2. The result
// is held against Kavri::MaxNestingDepth, so both must count alike.
int depthOf(const json &value)
{
    int deepest = 0;
    if (value.is_structured()) {
        for (const json &child : value)
            deepest = std::max(deepest, depthOf(child));
        return deepest + 1;
    }
    return 0;
}

// The request as the dispatcher must read it; false when it is unreadable,
// too deep or not an envelope (all answered with an error string).
bool readIndependently(const QString &text, json &request)
{
    const QByteArray utf8 = text.toUtf8();
    // Built from a char pointer, the string ends at the first NUL. The text {} followed by a NUL
    // and more characters is therefore expected to be read as {}.
    const std::string bytes(utf8.constData());
    try {
        request = json::parse(bytes);
    } catch (const json::exception &) {
        // parse_error, and out_of_range for numbers beyond a double.
        return false;
    }
    // The text null counts as readable; it later becomes an empty object when checkRequest looks
    // up its keys. An array or a bare number at the top does not count.
    return depthOf(request) <= Kavri::MaxNestingDepth && (request.is_object() || request.is_null());
}

void checkRequest(Host &host, const QString &text)
{
    const QString replyText = host.dispatch.msgToQt(text);
    json reply;
    try {
        reply = json::parse(replyText.toUtf8().toStdString());
    } catch (const json::parse_error &) {
        KavriFuzz::fail("reply is not JSON", replyText);
    }
    json request;
    const bool readable = readIndependently(text, request);
    // Upload parts and blob reads have replies of their own shape, which the
    // upload tests check.
    if (readable && request.is_object() && request.contains("kavriUpload") && !request.contains("module")
        && !request.contains("cancel"))
        return;
    // {}, {"data":...}, or an error with, for Kavri's own, its code and the
    // module and event the request named.
    bool envelope = reply.is_object();
    if (envelope && reply.contains("error")) {
        for (const auto &member : reply.items())
            envelope = envelope
                && (member.key() == "error" || member.key() == "code" || member.key() == "module"
                    || member.key() == "event");
    } else if (envelope) {
        envelope = reply.size() == 0 || (reply.size() == 1 && reply.contains("data"));
    }
    if (!envelope)
        KavriFuzz::fail("reply is not a reply envelope", replyText);

    if (!readable) {
        if (!reply.contains("error") || !reply["error"].is_string())
            KavriFuzz::fail("unreadable request not answered with an error", replyText);
        return;
    }

    json expected = json::object();
    if (const auto cancel = request.find("cancel"); request.is_object() && cancel != request.end()) {
        // A cancel names no module; what it found is the host's to say.
        if (cancel->is_number_unsigned() && cancel->get<std::uint64_t>() != 0) {
            if (reply.size() != 1 || !reply.contains("data") || !reply["data"].is_boolean())
                KavriFuzz::fail("cancel not answered true or false", text + QStringLiteral("\n=> ") + replyText);
            return;
        }
        expected["error"] = "bad cancel: expected the number of a deferred request";
        expected["code"] = "bad-cancel";
        if (reply != expected)
            KavriFuzz::fail("wrong reply", text + QStringLiteral("\n=> ") + replyText);
        return;
    }
    const json &module = request["module"];
    const json &event = request["event"];
    const std::string eventName = event.is_string() ? event.get<std::string>() : std::string();
    // The names a request gave, as its error reply repeats them.
    const auto named = [&](const char *code, std::string text) {
        expected["error"] = std::move(text);
        expected["code"] = code;
        if (module.is_string())
            expected["module"] = module;
        if (event.is_string() && !(std::string(code) == "unhandled-event" && eventName.empty()))
            expected["event"] = event;
    };
    if (!module.is_string()) {
        named("no-module-name", "need module name");
    } else if (module == "echo" || module == "decline") {
        if (eventName == "context-menu")
            ;
        else if (module == "decline")
            named("unhandled-event", eventName + " have not any handler");
        else if (!request["data"].is_null())
            expected["data"] = request["data"];
    } else if (module != "throw" && module != "shared" && module != "signal" && module != "mangle"
               && module != "badutf8") {
        named("unknown-module", "can't find module handler");
    } else {
        return;
    }
    if (reply != expected)
        KavriFuzz::fail("wrong reply", text + QStringLiteral("\n=> ") + replyText);
}

void checkSystemEvent(Host &host, const QString &text)
{
    const bool answer = host.dispatch.sysmsgToQt(text);
    json envelope;
    const bool readable = readIndependently(text, envelope);
    // An unreadable text stands for a null event, which makes false the only right answer. True is
    // expected for "titlebar-hover" alone.
    const json &event = readable ? envelope["event"] : json();
    if (answer != (event.is_string() && event == "titlebar-hover"))
        KavriFuzz::fail("wrong system-event answer", text);
}

} // namespace

// libFuzzer calls this once, before the first input. The Host is a static inside the function
// below, so its Qt objects are made only after the application has started.
extern "C" int LLVMFuzzerInitialize(int *, char ***argv)
{
    KavriFuzz::startApplication((*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One host for the whole run: what a request leaves behind must not
    // change how later ones are answered.
    static Host host;
    // Malformed UTF-8 turns into replacement characters here, so lone surrogates cannot arrive by
    // this route.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    checkRequest(host, text);
    checkSystemEvent(host, text);
    // A UTF-16 unit takes two bytes, so only even sizes are tried again in that form, against the
    // same host.
    if (size % 2 == 0) {
        const QString units = KavriFuzz::asUtf16(data, size);
        checkRequest(host, units);
        checkSystemEvent(host, units);
    }
    return 0;
}
