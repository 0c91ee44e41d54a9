// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bridge/webeventdispatch.h"

#include "kavritest.h"
#include "testmodules.h"

#include <QtCore/QMetaMethod>
#include <QtTest/QSignalSpy>

#include <memory>
#include <stdexcept>

using KavriTest::Graveyard;
using KavriTest::ScriptedModule;
using KavriTest::ScriptedShare;

namespace {

// Every byte of the literal, U+0000 included.
template<std::size_t N>
QString bytes(const char (&text)[N])
{
    // N counts the literal's closing zero, so N - 1 is its real length. Passing it keeps the zeros
    // inside, where a plain conversion would stop at the first.
    return QString::fromUtf8(text, int(N - 1));
}

// As many arrays inside each other as depth says: nested(2) is [[]].
QString nested(int depth)
{
    return QString(depth, QLatin1Char('[')) + QString(depth, QLatin1Char(']'));
}

// What the test module does with a request.
enum class Answer {
    Decline,
    // Returns true and sets neither response nor error; the page then gets an empty object.
    AcceptSilently,
    RespondN2,
    RespondAndFail,
    EchoData,
    EchoEnvelope,
    FailWithData,
    NullErrorFalseResponse,
    RespondThenDecline,
};

// Turns a table's answer into the function a test module runs. A true result means handled; what
// the page gets is read from response and error in the envelope.
ScriptedModule::Handler handlerFor(Answer answer)
{
    switch (answer) {
    case Answer::Decline:
        return [](const std::string &, json &) { return false; };
    case Answer::AcceptSilently:
        return [](const std::string &, json &) { return true; };
    case Answer::RespondN2:
        return [](const std::string &, json &p) {
            p["response"] = {{"n", 2}};
            return true;
        };
    case Answer::RespondAndFail:
        return [](const std::string &, json &p) {
            p["response"] = {{"n", 2}};
            p["error"] = "busy";
            return true;
        };
    case Answer::EchoData:
        return [](const std::string &, json &p) {
            // A request without data makes a null member here, and a null response counts as no
            // response.
            p["response"] = p["data"];
            return true;
        };
    case Answer::EchoEnvelope:
        return [](const std::string &, json &p) {
            // The right side is evaluated first since C++17, so the copy is made before response
            // is added and the echo does not contain itself. Round brackets matter too: braces
            // could wrap the copy in an array.
            p["response"] = json(p);
            return true;
        };
    case Answer::FailWithData:
        return [](const std::string &, json &p) {
            // The data goes into error whatever its type, so a table can try errors that are not
            // strings.
            p["error"] = p["data"];
            return true;
        };
    case Answer::NullErrorFalseResponse:
        return [](const std::string &, json &p) {
            p["error"] = nullptr;
            p["response"] = false;
            return true;
        };
    case Answer::RespondThenDecline:
        return [](const std::string &, json &p) {
            // The response is set and then disowned by returning false, to show which of the two
            // the dispatcher goes by.
            p["response"] = 1;
            return false;
        };
    }
    // Reached just for a value outside the enumeration, as each enumerator returns above.
    return {};
}

// Registered as owned: the pointer is valid while the dispatcher lives.
ScriptedModule *addDemo(WebEventDispatch &dispatcher, Answer answer)
{
    auto *module = new ScriptedModule("demo");
    module->handler = handlerFor(answer);
    dispatcher.addEventModule(module);
    return module;
}

// Deletes its partner with itself, as a module that owns a helper module would.
class PartnerModule : public ScriptedModule
{
public:
    using ScriptedModule::ScriptedModule;
    // The QPointer is null once the partner has been deleted by someone else, and deleting null
    // does nothing. So the partner is deleted once, whichever of the two goes first.
    ~PartnerModule() override { delete partner.data(); }
    QPointer<EventModule> partner;
};

// Which registered modules take others with them when they go.
enum class Entanglement {
    ShareBesideItsHolder,
    ShareBesideTwoHolders,
    ShareHeldByHostModule,
    DestructorDeletesPartner,
};

// Takes its list by value, so the caller's keeps the order in which the modules went.
QStringList sorted(Graveyard graveyard)
{
    std::sort(graveyard.begin(), graveyard.end());
    QStringList names;
    for (const std::string &name : graveyard)
        names << QString::fromStdString(name);
    return names;
}

// Marks table rows whose request must not reach the module. An empty string cannot serve, since a
// module called without an event sees just that.
const QString notCalled = QStringLiteral("<not called>");
// Kavri's reply for a module the document cannot find, naming what it asked for.
QString noModule(const std::string &module, const std::string &event = std::string())
{
    json reply = {{"code", "unknown-module"}, {"error", "can't find module handler"}, {"module", module}};
    // An absent event is left out of the reply rather than sent as an empty string.
    if (!event.empty())
        reply["event"] = event;
    // The dump sorts members by key, so the order in which they were added above does not matter
    // to the comparison.
    return QString::fromStdString(reply.dump());
}

} // namespace

// Lets these types travel through QVariant, which QTest columns and QFETCH need. It has to stand
// at global scope and before the first use as a column.
Q_DECLARE_METATYPE(Answer)
Q_DECLARE_METATYPE(Entanglement)
Q_DECLARE_METATYPE(ScriptedModule::Handler)

class TestWebEventDispatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replies_data();
    void replies();
    void channelText_data();
    void channelText();
    void badRequests_data();
    void badRequests();
    void nestingLimit_data();
    void nestingLimit();
    void moduleFailures_data();
    void moduleFailures();

    void pageFacingMetaObject();
    void replacingOwnedModuleDeletesIt();
    void replacingHostModuleKeepsItAlive();
    void reRegisteringOwnedModuleKeepsIt();
    void destructionDeletesOnlyOwnedModules();
    void destructionDeletesEachModuleOnce_data();
    void destructionDeletesEachModuleOnce();
    void replacementSparesWhatOthersHold();
    void addEventModuleIgnoresNull();
    void destroyedHostModuleIsForgotten();
    void sendFollowsLatestRegistration();
    void sendWithoutLiveDispatcherDoesNothing();
    void broadcastFollowsRegistryOrder();
    void broadcastSurvivesReceiverDestroyingDispatcher();
};

// One row for each way a request can end. The last column holds the event name the module must
// have seen, or the marker for not called.
void TestWebEventDispatch::replies_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("eventSeen");

    const QString ping = QStringLiteral(R"({"module":"demo","event":"ping","data":{"n":1}})");
    QTest::newRow("response becomes data") << ping << Answer::RespondN2 << R"({"data":{"n":2}})" << "ping";
    // The handler sets both members; the response is dropped and not sent beside the error.
    QTest::newRow("error wins over response") << ping << Answer::RespondAndFail << R"({"error":"busy"})" << "ping";
    QTest::newRow("declined") << R"({"module":"demo","event":"ping"})" << Answer::Decline
                              << R"({"code":"unhandled-event","error":"ping have not any handler","event":"ping","module":"demo"})" << "ping";
    QTest::newRow("accepted silently") << R"({"module":"demo","event":"ping"})" << Answer::AcceptSilently << "{}"
                                       << "ping";
    // The response of 1 does not reach the page: once the module returns false, the reply is the
    // same as for a module that set nothing.
    QTest::newRow("declined after responding")
        << ping << Answer::RespondThenDecline << R"({"code":"unhandled-event","error":"ping have not any handler","event":"ping","module":"demo"})" << "ping";
    // Null counts as not set, while false is a value like any other. A test for truth in place of
    // null would lose this response.
    QTest::newRow("null error, false response")
        << ping << Answer::NullErrorFalseResponse << R"({"data":false})" << "ping";
    // A module's own error is passed on as it is, without the code member that the dispatcher's
    // errors carry.
    QTest::newRow("module error of any type")
        << R"({"module":"demo","event":"e","data":{"code":3}})" << Answer::FailWithData << R"({"error":{"code":3}})"
        << "e";
    QTest::newRow("null response is no data")
        << R"({"module":"demo","event":"e","data":null})" << Answer::EchoData << "{}" << "e";

    QTest::newRow("no module") << R"({"event":"ping"})" << Answer::AcceptSilently
                               << R"({"code":"no-module-name","error":"need module name","event":"ping"})"
                               << notCalled;
    QTest::newRow("null module") << R"({"module":null,"event":"ping"})" << Answer::AcceptSilently
                                 << R"({"code":"no-module-name","error":"need module name","event":"ping"})" << notCalled;
    // The array holds the name of a registered module, yet a name must be a string, so this counts
    // as none. With no event in the request, the reply has none either.
    QTest::newRow("module not a string") << R"({"module":["demo"]})" << Answer::AcceptSilently
                                         << R"({"code":"no-module-name","error":"need module name"})" << notCalled;
    // The text null is handled as an envelope without members. Other values that are not objects
    // are bad requests, as the tables further down show.
    QTest::newRow("null request") << "null" << Answer::AcceptSilently << R"({"code":"no-module-name","error":"need module name"})"
                                  << notCalled;
    QTest::newRow("names are case-sensitive") << R"({"module":"Demo","event":"ping"})" << Answer::AcceptSilently
                                              << noModule("Demo", "ping") << notCalled;
    // An event called context-menu gets no special reply when its module is unknown.
    QTest::newRow("unknown module, context menu")
        << R"({"module":"other","event":"context-menu","data":{}})" << Answer::AcceptSilently
        << noModule("other", "context-menu") << notCalled;

    // The error text starts with the event name, here empty, which is why it begins with a space.
    // The module is still called, with an empty name.
    QTest::newRow("no event declined") << R"({"module":"demo"})" << Answer::Decline
                                       << R"({"code":"unhandled-event","error":" have not any handler","module":"demo"})" << "";
    // A number is not turned into text: the module sees an empty event, not 7, and the reply
    // leaves the event out.
    QTest::newRow("number event is empty") << R"({"module":"demo","event":7})" << Answer::Decline
                                           << R"({"code":"unhandled-event","error":" have not any handler","module":"demo"})" << "";
    QTest::newRow("context menu in other case")
        << R"({"module":"demo","event":"Context-Menu"})" << Answer::Decline
        << R"({"code":"unhandled-event","error":"Context-Menu have not any handler","event":"Context-Menu","module":"demo"})" << "Context-Menu";
    // The module did not get a missing member but one set to null, since the dispatcher has looked
    // the event up in the envelope by then.
    QTest::newRow("module sees missing event as null")
        << R"({"module":"demo"})" << Answer::EchoEnvelope << R"({"data":{"event":null,"module":"demo"}})" << "";
    // Members the dispatcher does not know are handed on unchanged, nested ones too; just the key
    // order differs, z and a coming back sorted.
    QTest::newRow("further members reach the module")
        << R"({"module":"demo","event":"e","extra":[1,{"z":0,"a":1}]})" << Answer::EchoEnvelope
        << R"({"data":{"event":"e","extra":[1,{"a":1,"z":0}],"module":"demo"}})" << "e";
}

void TestWebEventDispatch::replies()
{
    QFETCH(QString, request);
    QFETCH(Answer, answer);
    QFETCH(QString, reply);
    QFETCH(QString, eventSeen);

    WebEventDispatch dispatcher(nullptr);
    const ScriptedModule *module = addDemo(dispatcher, answer);

    // The whole text is compared, so key order and spacing are part of what is tested.
    QCOMPARE(dispatcher.msgToQt(request), reply);
    if (eventSeen == notCalled) {
        QVERIFY(module->events.empty());
    } else {
        // Compared with a list of one, so a module called twice for one request fails here as
        // well.
        QCOMPARE(module->events, std::vector<std::string>{eventSeen.toStdString()});
    }
    // No row may leave anything in menuData, the one with a context-menu event included.
    QVERIFY(module->menuData.empty());
}

void TestWebEventDispatch::channelText_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("reply");

    // The line break before the closing mark of the raw string belongs to the request, so
    // whitespace after the object is covered too.
    QTest::newRow("keys sorted, nothing between tokens")
        << R"(  { "module" : "demo" , "data" : { "b" : [ 1 , 2 ] , "a" : { } } }
)" << R"({"data":{"a":{},"b":[1,2]}})";
    // The two escapes d83d and de00 are a surrogate pair. They come back joined as the one
    // character U+1F600, not as two.
    QTest::newRow("beyond ASCII as raw UTF-8, from escape")
        << R"({"module":"demo","data":"\u00e9\ud83d\ude00"})" << QStringLiteral(u"{\"data\":\"\u00e9\U0001F600\"}");
    QTest::newRow("beyond ASCII as raw UTF-8, from bytes")
        << bytes("{\"module\":\"demo\",\"data\":\"\xC3\xA9\"}") << bytes("{\"data\":\"\xC3\xA9\"}");
    // An escaped slash is read as a slash and written back plain; the other short escapes come
    // back in the form they came in.
    QTest::newRow("short escapes")
        << "{\"module\":\"demo\",\"data\":\"q\\\" b\\\\ s\\/ \\b\\f\\n\\r\\t\"}"
        << "{\"data\":\"q\\\" b\\\\ s/ \\b\\f\\n\\r\\t\"}";
    // Characters below U+0020 are written back as escapes with small hex digits, so 001F returns
    // as 001f. U+007F is above that range and returns as the raw byte.
    QTest::newRow("other control characters")
        << R"({"module":"demo","data":"\u0001\u001F\u007f"})" << bytes("{\"data\":\"\\u0001\\u001f\x7f\"}");
    QTest::newRow("escaped U+0000 stays escaped")
        << R"({"module":"demo","data":"a\u0000b"})" << R"({"data":"a\u0000b"})";
    // Here the zero is a real character between the object and the rest, so reading ends there. In
    // the row above it was an escape inside a string and is data.
    QTest::newRow("text cut at U+0000")
        << bytes("{\"module\":\"demo\",\"data\":1}\0 this is not JSON") << R"({"data":1})";
    // The mark is the bytes EF BB BF. It is skipped at the very start of the text; the bad
    // requests below have one after a space.
    QTest::newRow("byte order mark skipped")
        << bytes("\xEF\xBB\xBF{\"module\":\"demo\",\"data\":2}") << R"({"data":2})";
    // The module name is settled after the whole object is read, so the request goes to demo and
    // not to the name that came first.
    QTest::newRow("later duplicate key wins")
        << R"({"module":"nobody","data":1,"module":"demo","data":2})" << R"({"data":2})";
    // The large value is the greatest unsigned 64-bit integer and stays exact, as it would not as
    // a double. 1.0 keeps its fraction, and 1e2 is a floating-point number, so it returns as
    // 100.0.
    QTest::newRow("numbers keep their kind")
        << R"({"module":"demo","data":[-1,18446744073709551615,1.0,1e2,-0.5]})"
        << R"({"data":[-1,18446744073709551615,1.0,100.0,-0.5]})";
}

void TestWebEventDispatch::channelText()
{
    QFETCH(QString, request);
    QFETCH(QString, reply);

    WebEventDispatch dispatcher(nullptr);
    addDemo(dispatcher, Answer::EchoData);

    QCOMPARE(dispatcher.msgToQt(request), reply);
}

void TestWebEventDispatch::badRequests_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("reply");

    // Kavri's own words, with where the text stops being JSON; never the JSON library's.
    const auto notJson = [](int byte) {
        // Bytes are counted from 1, so an empty text fails at byte 1.
        return QStringLiteral(R"({"code":"bad-request","error":"bad request: not valid JSON, at byte %1"})").arg(byte);
    };
    QTest::newRow("empty text") << "" << notJson(1);
    // The object takes 17 bytes and the space is the 18th, so the comment starts at 19. The same
    // count holds for the second value two rows below.
    QTest::newRow("comment after the value") << R"({"module":"demo"} // c)" << notJson(19);
    QTest::newRow("comment before the value") << R"(/* c */ {"module":"demo"})" << notJson(1);
    QTest::newRow("second value") << R"({"module":"demo"} {})" << notJson(19);
    // The opening brace, the quoted key and the colon take 10 bytes, then come the quote and two
    // letters. The text ends at the zero, byte 14, with the string still open.
    QTest::newRow("cut inside a string") << bytes("{\"module\":\"de\0mo\"}") << notJson(14);
    // Byte 1 is the space and the mark begins at byte 2, where it is no longer skipped.
    QTest::newRow("byte order mark after whitespace") << bytes(" \xEF\xBB\xBF{}") << notJson(2);

    const QString notObject = QStringLiteral(R"({"code":"bad-request","error":"bad request: the envelope must be a JSON object"})");
    // This and the next three are valid JSON, so the complaint is about the kind of value and
    // gives no byte.
    QTest::newRow("array") << "[]" << notObject;
    QTest::newRow("number") << "5" << notObject;
    QTest::newRow("string") << R"("demo")" << notObject;
    QTest::newRow("boolean") << "true" << notObject;
}

void TestWebEventDispatch::badRequests()
{
    QFETCH(QString, request);
    QFETCH(QString, reply);

    WebEventDispatch dispatcher(nullptr);
    const ScriptedModule *module = addDemo(dispatcher, Answer::AcceptSilently);

    QCOMPARE(dispatcher.msgToQt(request), reply);
    QVERIFY(module->events.empty());
    // A request that works follows on the same dispatcher, so a refused text leaves no state
    // behind.
    QCOMPARE(dispatcher.msgToQt(QStringLiteral(R"({"module":"demo"})")), QStringLiteral("{}"));
}

void TestWebEventDispatch::nestingLimit_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("reply");

    const QString tooDeep = QStringLiteral(R"({"code":"bad-request","error":"bad request: nesting deeper than 512 levels"})");
    // The envelope is the first level.
    QTest::newRow("512 levels") << R"({"module":"demo","data":)" + nested(511) + "}"
                                << R"({"data":)" + nested(511) + "}";
    QTest::newRow("513 levels") << R"({"module":"demo","data":)" + nested(512) + "}" << tooDeep;
    // 512 objects, each the value of a in the one around it, with 1 at the centre. Objects count
    // like arrays, and the envelope makes 513.
    QTest::newRow("513 levels of objects")
        << R"({"module":"demo","data":)" + QString(QStringLiteral(R"({"a":)")).repeated(512) + "1" + QString(512, QLatin1Char('}')) + "}"
        << tooDeep;
    QTest::newRow("100000 brackets") << nested(100000) << tooDeep;
    // None of these is closed, yet the reply names the depth and not broken JSON: the limit is
    // applied before the end of the text is found missing.
    QTest::newRow("100000 open brackets") << QString(100000, QLatin1Char('[')) << tooDeep;
}

void TestWebEventDispatch::nestingLimit()
{
    QFETCH(QString, request);
    QFETCH(QString, reply);

    WebEventDispatch dispatcher(nullptr);
    addDemo(dispatcher, Answer::EchoData);

    QCOMPARE(dispatcher.msgToQt(request), reply);
}

void TestWebEventDispatch::moduleFailures_data()
{
    QTest::addColumn<ScriptedModule::Handler>("handler");
    QTest::addColumn<QString>("reply");

    // The conversion to Handler is needed because the column holds that type and a bare lambda has
    // another. The return type is spelled out since a body that just throws would give void.
    QTest::newRow("std exception") << ScriptedModule::Handler([](const std::string &, json &) -> bool {
        throw std::runtime_error("disk on fire");
    }) << R"({"code":"module-failed","error":"module failed: disk on fire","event":"go","module":"demo"})";
    QTest::newRow("other exception") << ScriptedModule::Handler([](const std::string &, json &) -> bool {
        // Not derived from std::exception, so there is no text to pass on and the reply says
        // unknown.
        throw 42;
    }) << R"({"code":"module-failed","error":"module failed: unknown exception","event":"go","module":"demo"})";
    QTest::newRow("json type error") << ScriptedModule::Handler([](const std::string &, json &p) -> bool {
        // The member is the string demo, so reading it as an int throws from the JSON library. The
        // reply describes that in Kavri's words instead of the library's.
        return p["module"].get<int>() == 0;
    }) << R"({"code":"module-failed","error":"module failed: a JSON value is not of the type expected","event":"go","module":"demo"})";
    QTest::newRow("exception text not UTF-8") << ScriptedModule::Handler([](const std::string &, json &) -> bool {
        // FF cannot occur in UTF-8. In an exception's text the bad byte is replaced by U+FFFD, so
        // the page still gets the rest of the message.
        throw std::runtime_error("bad \xff");
    }) << QStringLiteral(u"{\"code\":\"module-failed\",\"error\":\"module failed: bad \uFFFD\",\"event\":\"go\",\"module\":\"demo\"}");
    QTest::newRow("response not UTF-8") << ScriptedModule::Handler([](const std::string &, json &p) {
        // The same bad byte in a response is not replaced: the reply as a whole is refused, and
        // the page gets an error instead of altered data.
        p["response"] = {{"text", "ab\xff"}};
        return true;
    }) << R"({"code":"bad-reply","error":"bad reply: a string is not valid UTF-8","event":"go","module":"demo"})";
    QTest::newRow("error not UTF-8") << ScriptedModule::Handler([](const std::string &, json &p) {
        // C3 begins a character of two bytes and the second is absent. The error member goes
        // through the same check as the response.
        p["error"] = "\xc3";
        return true;
    }) << R"({"code":"bad-reply","error":"bad reply: a string is not valid UTF-8","event":"go","module":"demo"})";
    QTest::newRow("envelope replaced by an array") << ScriptedModule::Handler([](const std::string &, json &p) {
        // The handler may leave something that is not an object behind. No response or error can
        // be read from an array, so the request counts as accepted silently.
        p = json::array({1});
        return true;
    }) << "{}";
}

void TestWebEventDispatch::moduleFailures()
{
    QFETCH(ScriptedModule::Handler, handler);
    QFETCH(QString, reply);

    // Must outlive the dispatcher, whose destructor deletes both modules; the watched one writes
    // its name here as it goes.
    Graveyard graveyard;
    WebEventDispatch dispatcher(nullptr);
    auto *failing = new ScriptedModule("demo");
    failing->handler = handler;
    failing->watch(&graveyard, "demo");
    dispatcher.addEventModule(failing);
    auto *other = new ScriptedModule("other");
    other->handler = handlerFor(Answer::RespondN2);
    dispatcher.addEventModule(other);

    QCOMPARE(dispatcher.msgToQt(QStringLiteral(R"({"module":"demo","event":"go"})")), reply);

    // Nothing of the failure sticks: both modules are still there and answer.
    QVERIFY(graveyard.empty());
    // The second request fails in the same way as the first. The quotes belong to the pattern, so
    // just the event value is exchanged; a reply without one stays as it is.
    QCOMPARE(dispatcher.msgToQt(QStringLiteral(R"({"module":"demo","event":"again"})")),
             QString(reply).replace(QStringLiteral("\"go\""), QStringLiteral("\"again\"")));
    QCOMPARE(failing->events, (std::vector<std::string>{"go", "again"}));
    QCOMPARE(dispatcher.msgToQt(QStringLiteral(R"({"module":"other"})")), QStringLiteral(R"({"data":{"n":2}})"));
}

// The page calls these by name and index through the web channel.
void TestWebEventDispatch::pageFacingMetaObject()
{
    const QMetaObject &meta = WebEventDispatch::staticMetaObject;
    QCOMPARE(meta.className(), "Kavri::WebEventDispatch");
    // The methods inherited from QObject come first. Counting from this offset leaves the class's
    // own, whatever number QObject has.
    const int first = meta.methodOffset();
    // The order is part of the contract. A method inserted between two others shifts the index of
    // each that follows, which this comparison notices even if all names are still there.
    const QByteArrayList expected = {
        "signalToWeb(QString)", "kavriSystemEvent(std::string,json&)", "replyToWeb(QString)", "msgToQt(QString)",
        "sysmsgToQt(QString)", "msgToQtSwapped(QString)", "acceptBulk()", "msgToQtBatch(QString,bool)",
    };
    QCOMPARE(meta.methodCount() - first, expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const QMetaMethod method = meta.method(first + i);
        QCOMPARE(method.methodSignature(), expected[i]);
        // Public methods are what a web channel offers, so one moved to protected would vanish for
        // the page without a build error.
        QCOMPARE(method.access(), QMetaMethod::Public);
    }
    // These are signalToWeb and, two further on, replyToWeb. Parameter names are kept in the
    // meta-object too, so a renamed parameter fails here.
    QCOMPARE(meta.method(first).parameterNames(), QByteArrayList{"json"});
    QCOMPARE(meta.method(first + 2).parameterNames(), QByteArrayList{"json"});
}

void TestWebEventDispatch::replacingOwnedModuleDeletesIt()
{
    Graveyard graveyard;
    WebEventDispatch dispatcher(nullptr);
    auto *first = new ScriptedModule("demo");
    first->watch(&graveyard, "first");
    auto *second = new ScriptedModule("demo");
    second->watch(&graveyard, "second");
    second->handler = handlerFor(Answer::RespondN2);
    dispatcher.addEventModule(first, Kavri::Ownership::ViewOwns);

    // The new registration takes the name, and the old module, owned by the dispatcher, is deleted
    // within this call and not at the dispatcher's end.
    dispatcher.addEventModule(second, Kavri::Ownership::HostOwns);
    QCOMPARE(graveyard, Graveyard{"first"});
    QCOMPARE(dispatcher.msgToQt(QStringLiteral(R"({"module":"demo"})")), QStringLiteral(R"({"data":{"n":2}})"));
    // Registered as HostOwns, so the test has to delete it. The dispatcher is still alive and
    // drops its entry when the module goes.
    delete second;
}

void TestWebEventDispatch::replacingHostModuleKeepsItAlive()
{
    WebEventDispatch dispatcher(nullptr);
    // Lives on the stack, so a dispatcher that deleted it on replacement would bring the test
    // down.
    ScriptedModule first("demo");
    first.handler = handlerFor(Answer::AcceptSilently);
    auto *second = new ScriptedModule("demo");
    second->handler = handlerFor(Answer::RespondN2);
    dispatcher.addEventModule(&first, Kavri::Ownership::HostOwns);

    dispatcher.addEventModule(second);
    QCOMPARE(dispatcher.msgToQt(QStringLiteral(R"({"module":"demo"})")), QStringLiteral(R"({"data":{"n":2}})"));
    QVERIFY(first.events.empty());

    // Replaced, it is no longer on this view: its pushes would pass for the successor's.
    QSignalSpy pushes(&dispatcher, &WebEventDispatch::signalToWeb);
    // The replaced module would send under the name demo like its successor. It loses its link
    // with its entry, so the one push counted below is the other's.
    first.send("gone");
    second->send("here");
    QCOMPARE(pushes.count(), 1);
    QCOMPARE(pushes.at(0).at(0).toString(), QStringLiteral(R"({"event":"here","module":"demo"})"));
}

void TestWebEventDispatch::reRegisteringOwnedModuleKeepsIt()
{
    // Stands outside the block so that it can be read after the dispatcher in there has gone.
    Graveyard graveyard;
    {
        WebEventDispatch dispatcher(nullptr);
        auto *module = new ScriptedModule("demo");
        module->watch(&graveyard, "demo");
        module->handler = handlerFor(Answer::RespondN2);
        dispatcher.addEventModule(module, Kavri::Ownership::ViewOwns);
        // The entry being replaced is the module being added. Deleting the old one first, as for
        // two different modules, would leave the entry pointing at a deleted object.
        dispatcher.addEventModule(module, Kavri::Ownership::ViewOwns);
        dispatcher.addEventModule(module);

        QVERIFY(graveyard.empty());
        QCOMPARE(dispatcher.msgToQt(QStringLiteral(R"({"module":"demo"})")), QStringLiteral(R"({"data":{"n":2}})"));
    }
    // One entry after three registrations: the module is deleted once, with the dispatcher.
    QCOMPARE(graveyard, Graveyard{"demo"});
}

void TestWebEventDispatch::destructionDeletesOnlyOwnedModules()
{
    Graveyard graveyard;
    auto *dispatcher = new WebEventDispatch(nullptr);
    auto *owned1 = new ScriptedModule("a");
    auto *owned2 = new ScriptedModule("b");
    ScriptedModule hosted("c");
    owned1->watch(&graveyard, "a");
    owned2->watch(&graveyard, "b");
    hosted.watch(&graveyard, "c");
    dispatcher->addEventModule(owned1, Kavri::Ownership::ViewOwns);
    dispatcher->addEventModule(owned2, Kavri::Ownership::ViewOwns);
    dispatcher->addEventModule(&hosted, Kavri::Ownership::HostOwns);

    delete dispatcher;
    // Sorted because the order in which the modules are deleted is not part of what is promised
    // here.
    std::sort(graveyard.begin(), graveyard.end());
    QCOMPARE(graveyard, (Graveyard{"a", "b"}));

    // Its link is gone with the dispatcher; nothing to push to.
    hosted.send("after");
    hosted.broadcast("after");
}

void TestWebEventDispatch::destructionDeletesEachModuleOnce_data()
{
    QTest::addColumn<Entanglement>("entanglement");
    QTest::addColumn<QStringList>("buried");

    // The share is reachable twice, through its holder and through its own entry, both of which
    // count as owning it. It may still appear in the list just once.
    QTest::newRow("share registered beside its holder") << Entanglement::ShareBesideItsHolder
                                                        << QStringList{"a", "share"};
    QTest::newRow("share registered beside two holders") << Entanglement::ShareBesideTwoHolders
                                                         << QStringList{"a", "b", "share"};
    // The host's module keeps the share: it goes with that module, later.
    QTest::newRow("share held by a host module") << Entanglement::ShareHeldByHostModule << QStringList();
    QTest::newRow("destructor deletes a registered module") << Entanglement::DestructorDeletesPartner
                                                            << QStringList{"a", "b", "share"};
}

void TestWebEventDispatch::destructionDeletesEachModuleOnce()
{
    QFETCH(Entanglement, entanglement);
    QFETCH(QStringList, buried);

    Graveyard graveyard;
    auto *dispatcher = new WebEventDispatch(nullptr);
    const auto module = [&graveyard](const char *name) {
        auto *created = new ScriptedModule(name);
        created->watch(&graveyard, name);
        return created;
    };
    auto *share = new ScriptedShare;
    share->watch(&graveyard, "share");
    share->handler = handlerFor(Answer::AcceptSilently);
    // Makes a watched module that holds the one share. Each call adds another holder of the same
    // object.
    const auto holder = [&](const char *name) {
        ScriptedModule *created = module(name);
        created->addShareEventModule(share);
        return created;
    };
    std::unique_ptr<ScriptedModule> hostModule;

    // Builds the entanglement for this row. The share itself is registered after the switch, so in
    // every row its own entry comes after those of its holders.
    switch (entanglement) {
    case Entanglement::ShareBesideTwoHolders:
        dispatcher->addEventModule(holder("b"));
        // The case with two holders adds b and then goes on to add a, like the case with one.
        Q_FALLTHROUGH();
    case Entanglement::ShareBesideItsHolder:
        dispatcher->addEventModule(holder("a"));
        break;
    case Entanglement::ShareHeldByHostModule:
        hostModule.reset(holder("host"));
        dispatcher->addEventModule(hostModule.get(), Kavri::Ownership::HostOwns);
        break;
    case Entanglement::DestructorDeletesPartner: {
        auto *b = new PartnerModule("b");
        b->watch(&graveyard, "b");
        // The partner is registered as well, so the dispatcher owns it and b deletes it too. Once
        // b has gone, the dispatcher must find a already deleted and leave it alone.
        b->partner = module("a");
        dispatcher->addEventModule(b->partner.data());
        // Registered last: in this table's order it then goes first.
        dispatcher->addEventModule(b);
        break;
    }
    }
    // Registered as owned, the flag left at its default.
    dispatcher->addEventModule(share);
    // Registering must not delete anything yet, or the list compared below would not tell when it
    // happened.
    QVERIFY(graveyard.empty());
    delete dispatcher;
    // A module deleted twice would be listed twice, or crash, and one left behind would be absent,
    // so an equal list means once each.
    QCOMPARE(sorted(graveyard), buried);

    if (hostModule) {
        json envelope;
        // The host's module has no handler of its own, so the true comes from the share it holds.
        // That shows the share is still alive after the dispatcher.
        QVERIFY(hostModule->onMessage("ping", envelope));
        hostModule.reset();
        // With its last holder gone the share goes too, though no dispatcher is left to delete it.
        QCOMPARE(sorted(graveyard), (QStringList{"host", "share"}));
    }
}

void TestWebEventDispatch::replacementSparesWhatOthersHold()
{
    Graveyard graveyard;
    WebEventDispatch dispatcher(nullptr);
    auto *held = new ScriptedShare;
    held->watch(&graveyard, "held");
    // Gives the share an answer of its own. The holder gets no handler, so a reply with n of 2 for
    // holder must have come from the share.
    held->handler = handlerFor(Answer::RespondN2);
    auto *holder = new ScriptedModule("holder");
    holder->addShareEventModule(held);
    dispatcher.addEventModule(holder);
    dispatcher.addEventModule(held);

    // Shares are all named "": the next one takes the held share's entry.
    auto *outer = new ScriptedShare;
    auto *inner = new ScriptedShare;
    outer->watch(&graveyard, "outer");
    inner->watch(&graveyard, "inner");
    // From here inner belongs to outer, which is what makes the last registration in this test
    // delete its own argument.
    outer->addShareEventModule(inner);
    dispatcher.addEventModule(outer);
    // The entry named by the empty string now points to outer. The share it pointed to before is
    // still held by holder and so is not deleted.
    QVERIFY(graveyard.empty());
    QCOMPARE(dispatcher.msgToQt(QStringLiteral(R"({"module":"holder"})")), QStringLiteral(R"({"data":{"n":2}})"));

    // Deleting the share it replaces deletes the newcomer as well.
    dispatcher.addEventModule(inner);
    QCOMPARE(graveyard, (Graveyard{"outer", "inner"}));
    // The name ends up without an entry, and the request gets the usual unknown-module reply
    // instead of reaching a deleted object.
    QCOMPARE(dispatcher.msgToQt(QStringLiteral(R"({"module":""})")), noModule(""));
}

void TestWebEventDispatch::addEventModuleIgnoresNull()
{
    Graveyard graveyard;
    WebEventDispatch dispatcher(nullptr);
    auto *module = new ScriptedModule("demo");
    module->watch(&graveyard, "demo");
    module->handler = handlerFor(Answer::RespondN2);
    dispatcher.addEventModule(module);

    // A null pointer has no name to register under. The call does nothing with either ownership,
    // and the module already there keeps its place.
    dispatcher.addEventModule(nullptr);
    dispatcher.addEventModule(nullptr, Kavri::Ownership::HostOwns);

    QVERIFY(graveyard.empty());
    QCOMPARE(dispatcher.msgToQt(QStringLiteral(R"({"module":"demo"})")), QStringLiteral(R"({"data":{"n":2}})"));
    // No entry was made under the empty name either, where a null module might have ended up.
    QCOMPARE(dispatcher.msgToQt(QStringLiteral(R"({"module":""})")), noModule(""));
}

void TestWebEventDispatch::destroyedHostModuleIsForgotten()
{
    WebEventDispatch first(nullptr);
    WebEventDispatch second(nullptr);
    // On the heap so that it can be deleted in mid-test, as a host may do with a module it owns.
    auto *module = new ScriptedModule("demo");
    module->handler = handlerFor(Answer::AcceptSilently);
    first.addEventModule(module, Kavri::Ownership::HostOwns);
    second.addEventModule(module, Kavri::Ownership::HostOwns);
    const QString request = QStringLiteral(R"({"module":"demo"})");
    QCOMPARE(first.msgToQt(request), QStringLiteral("{}"));

    delete module;
    // Both dispatchers must drop it, not just the second, which the module was registered with
    // last.
    QCOMPARE(first.msgToQt(request), noModule("demo"));
    QCOMPARE(second.msgToQt(request), noModule("demo"));

    // The name is free again.
    auto *successor = new ScriptedModule("demo");
    successor->handler = handlerFor(Answer::RespondN2);
    first.addEventModule(successor);
    QCOMPARE(first.msgToQt(request), QStringLiteral(R"({"data":{"n":2}})"));
    // The successor was added to the first dispatcher alone. Registries are separate, so the name
    // stays unknown in the second.
    QCOMPARE(second.msgToQt(request), noModule("demo"));
}

void TestWebEventDispatch::sendFollowsLatestRegistration()
{
    WebEventDispatch first(nullptr);
    WebEventDispatch second(nullptr);
    ScriptedModule module("demo");
    module.handler = handlerFor(Answer::AcceptSilently);
    first.addEventModule(&module, Kavri::Ownership::HostOwns);
    // The module keeps one link for its pushes, and this later registration moves it to the second
    // dispatcher. The first still has its entry for requests.
    second.addEventModule(&module, Kavri::Ownership::HostOwns);
    QSignalSpy toFirst(&first, &WebEventDispatch::signalToWeb);
    QSignalSpy toSecond(&second, &WebEventDispatch::signalToWeb);

    module.send("tick", 5);
    QCOMPARE(toFirst.count(), 0);
    QCOMPARE(toSecond.count(), 1);
    QCOMPARE(toSecond.at(0).at(0).toString(), QStringLiteral(R"({"data":5,"event":"tick","module":"demo"})"));

    // Both still route requests to it.
    QCOMPARE(first.msgToQt(QStringLiteral(R"({"module":"demo"})")), QStringLiteral("{}"));
    QCOMPARE(second.msgToQt(QStringLiteral(R"({"module":"demo"})")), QStringLiteral("{}"));
}

void TestWebEventDispatch::sendWithoutLiveDispatcherDoesNothing()
{
    WebEventDispatch bystander(nullptr);
    // Watches a dispatcher that neither module was added to, so a push that went to some other
    // live dispatcher instead of nowhere would be seen.
    QSignalSpy pushes(&bystander, &WebEventDispatch::signalToWeb);

    ScriptedModule neverRegistered("loner");
    // Never added to a dispatcher, so there is no link to send over; the call returns without
    // effect, with data or without.
    neverRegistered.send("tick");
    neverRegistered.send("tick", json::array());

    ScriptedModule orphan("orphan");
    {
        WebEventDispatch gone(nullptr);
        gone.addEventModule(&orphan, Kavri::Ownership::HostOwns);
    }
    // The link was made and then lost with the block above. This differs from the module before,
    // whose link was not set at all.
    orphan.send("tick");
    orphan.send("tick", 1);
    QCOMPARE(pushes.count(), 0);
}

void TestWebEventDispatch::broadcastFollowsRegistryOrder()
{
    // One list for all pages, with the page's name beside each text, so that the order across
    // dispatchers can be compared and not just each one's own pushes.
    std::vector<std::pair<QString, QString>> received;
    auto record = [&received](WebEventDispatch *dispatcher, const QString &name) {
        QObject::connect(dispatcher, &WebEventDispatch::signalToWeb,
                         [&received, name](const QString &text) { received.emplace_back(name, text); });
    };
    auto *first = new WebEventDispatch(nullptr);
    auto *second = new WebEventDispatch(nullptr);
    WebEventDispatch third(nullptr);
    // Connected in the reverse of the order of creation. If the pushes followed the connections,
    // the comparison below would show third before first.
    record(&third, QStringLiteral("third"));
    record(second, QStringLiteral("second"));
    record(first, QStringLiteral("first"));
    ScriptedModule module("demo");

    module.broadcast("tick");
    const QString text = QStringLiteral(R"({"event":"tick","module":"*"})");
    // A broadcast goes to every dispatcher alive, in the order they were created, although the
    // module was added to none of them.
    QCOMPARE(received, (std::vector<std::pair<QString, QString>>{{"first", text}, {"second", text}, {"third", text}}));

    received.clear();
    // Taken from the middle, so the remaining two must keep their order and the gap must not stop
    // the broadcast.
    delete second;
    module.broadcast("tick", json::object({{"k", "é"}}));
    const QString withData = QStringLiteral(u"{\"data\":{\"k\":\"\u00e9\"},\"event\":\"tick\",\"module\":\"*\"}");
    // The second push of this turn to each page leaves at the turn's end.
    QTRY_COMPARE(received, (std::vector<std::pair<QString, QString>>{{"first", withData}, {"third", withData}}));

    received.clear();
    delete first;
    // Created after another was deleted, it may get the same memory. It must still come after
    // third, so the order cannot depend on addresses or on freed places.
    auto *fourth = new WebEventDispatch(nullptr);
    record(fourth, QStringLiteral("fourth"));
    module.broadcast("tick");
    // A plain comparison will do again: the loop has run since the last push, so this is the first
    // of its turn and leaves at once.
    QCOMPARE(received, (std::vector<std::pair<QString, QString>>{{"third", text}, {"fourth", text}}));
    delete fourth;
}

void TestWebEventDispatch::broadcastSurvivesReceiverDestroyingDispatcher()
{
    auto *first = new WebEventDispatch(nullptr);
    auto *second = new WebEventDispatch(nullptr);
    // Created last, so its push is due after the two that will be gone by then.
    WebEventDispatch third(nullptr);
    QSignalSpy toThird(&third, &WebEventDispatch::signalToWeb);
    // A page closing its own view and the next one while the push goes out.
    connect(first, &WebEventDispatch::signalToWeb, [&first, &second] {
        // Deletes the dispatcher whose turn is next before it has been reached, then the one that
        // is sending right now. A broadcast walking a plain list of pointers would touch both
        // after their end.
        delete second;
        delete first;
        // Cleared through the references, which lets the check below tell that this function has
        // really run.
        first = second = nullptr;
    });

    // The module was added to no dispatcher and lives for this statement alone, so nothing but the
    // broadcast itself keeps the pushes going.
    ScriptedModule("demo").broadcast("tick");
    QVERIFY(!first && !second);
    // The last dispatcher still gets its push, and gets it once: losing two on the way neither
    // ends the walk nor restarts it.
    QCOMPARE(toThird.count(), 1);
}

KAVRI_TEST_MAIN(TestWebEventDispatch)
#include "tst_webeventdispatch.moc"
