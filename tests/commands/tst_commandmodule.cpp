// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Commands at the dispatcher, without a web engine, so that the sanitizer
// build runs them too: typed arguments in both shapes, every wrong shape
// refused with its path before the function runs, failures with and
// without a code, and answers given later from other threads.
#include <kavri/commandmodule.h>

#include "bridge/webeventdispatch.h"

#include "kavritest.h"

#include <QtConcurrent/QtConcurrent>
#include <QtTest/QSignalSpy>

#include <memory>
#include <stdexcept>
#include <thread>

namespace Files {

// File is 0 and Folder is 1. failuresOfTheFunction() casts 7 to this type to get a value that has
// no enumerator.
enum class Kind { File, Folder };
// These strings are what the page sends and receives. A refused string is answered with the whole
// list in this order, so adding or reordering entries changes the error texts expected below.
KAVRI_ENUM(Kind, {Kind::File, "file"}, {Kind::Folder, "folder"})

struct Hit
{
    std::string path;
    int line = 0;
    // When empty, this member is left out of the JSON altogether, not written as null. The second
    // hit in the twoHits text below shows it.
    std::optional<std::string> preview;
    Kind kind = Kind::File;
};
// JSON objects keep their keys sorted, so the expected texts list kind, line, path, preview
// whatever the order given here.
KAVRI_STRUCT(Hit, path, line, preview, kind)

struct Filter
{
    std::vector<Kind> kinds;
    std::map<std::string, int> sizes;
    // The one field of Filter that a page may leave out. The containers must be present even when
    // they are empty: without sizes the answer is "/0/sizes: missing".
    std::optional<unsigned> depth;
    std::vector<Hit> near;
};
KAVRI_STRUCT(Filter, kinds, sizes, depth, near)

// Read by its own from_json, which the library only knows to call.
struct Colour
{
    int rgb = 0;
};
// Argument-dependent lookup finds this function, so it has to stay in the namespace of Colour. The
// text of what it throws reaches the page behind the path of the argument, as in "/0: expected
// #rrggbb".
void from_json(const json &value, Colour &colour)
{
    const std::string text = value.get<std::string>();
    // The length is tested first, so text[0] is read only from a string of seven characters.
    if (text.size() != 7 || text[0] != '#')
        throw std::invalid_argument("expected #rrggbb");
    // Skips the # and reads the rest as base 16: "#00ff00" gives 0x00ff00, which is 65280.
    colour.rgb = std::stoi(text.substr(1), nullptr, 16);
}
// Writes the plain number and not the #rrggbb text, so a colour does not come back in the form it
// was sent. The paint row therefore expects 65280.
void to_json(json &value, const Colour &colour)
{
    value = colour.rgb;
}

} // namespace Files

using namespace Files;

namespace {

// Builds the text that a page would send to the files module. Null data leaves the data member
// out, which is how the tests send a request with no arguments. A null inside an array, as in
// [null], is still sent.
QString request(const std::string &event, const json &data)
{
    json envelope = {{"module", "files"}, {"event", event}};
    if (!data.is_null())
        envelope["data"] = data;
    return QString::fromStdString(envelope.dump());
}

// Throws when the text is not JSON. Tests that compare parsed values do not depend on spacing or
// key order, unlike those that compare the reply text itself.
json parsed(const QString &text)
{
    return json::parse(text.toStdString());
}

} // namespace

// Each data row gets its own dispatcher and module, because QtTest runs init() and cleanup()
// around every row. Commands and pushes that one row registers are therefore unknown to the next,
// and the numbers of deferred replies start again at 1.
class TestCommandModule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void argumentsInBothShapes_data();
    void argumentsInBothShapes();
    void wrongShapesAreRefusedWithTheirPath_data();
    void wrongShapesAreRefusedWithTheirPath();
    void failuresOfTheFunction_data();
    void failuresOfTheFunction();
    void answeredLaterFromAnotherThread_data();
    void answeredLaterFromAnotherThread();
    void eventsWithoutACommandGoToTheShares();
    void registrationRefusesWhatThePageCouldNotCall();
    void aCommandMayDestroyItsModule();
    void pushesAreCheckedAgainstTheirDeclaration_data();
    void pushesAreCheckedAgainstTheirDeclaration();

private:
    std::unique_ptr<WebEventDispatch> dispatcher;
    // init() hands this to the dispatcher, and cleanup() resets only the dispatcher. The quit
    // command deletes the module itself and then sets this to null.
    CommandModule *files = nullptr;
    // Raised by the commands that init() registers, so a test can tell a request refused before
    // the function ran (0) from one that ran it once (1).
    int calls = 0;
};

void TestCommandModule::init()
{
    calls = 0;
    dispatcher = std::make_unique<WebEventDispatch>(nullptr);
    files = new CommandModule("files");
    files->command("search", {"query", "limit"}, [this](const std::string &query, int limit) {
        ++calls;
        std::vector<Hit> hits;
        for (int i = 1; i <= limit; ++i)
            hits.push_back({query + ".txt", i, i == 1 ? std::optional<std::string>("first") : std::nullopt,
                            Kind::File});
        return hits;
    });
    files->command("greet", {"name", "title"}, [this](std::string name, std::optional<std::string> title) {
        ++calls;
        return "Hello, " + (title ? *title + " " : std::string()) + name;
    });
    files->command("touch", [this] { ++calls; });
    // Turns the struct back into JSON, so the reply shows what was read from the arguments and how
    // it is written again.
    files->command("filter", {"filter"}, [this](const Filter &filter) {
        ++calls;
        json seen = filter;
        return seen;
    });
    // The product is an int, so 255 gives 510 and does not wrap at 8 bits.
    files->command("size", {"bytes"}, [this](std::uint8_t bytes) {
        ++calls;
        return bytes * 2;
    });
    files->command("ratio", {"value"}, [this](double value) {
        ++calls;
        return value / 2;
    });
    files->command("paint", {"colour"}, [this](Colour colour) {
        ++calls;
        return colour;
    });
    // Wraps the argument in an object under "got", so that a null argument is still visible in the
    // reply.
    files->command("echo", {"any"}, [this](json any) {
        ++calls;
        return json{{"got", any}};
    });
    // Returns a name for true and an empty optional for false. The empty one leaves data out of
    // the reply, giving {}.
    files->command("maybe", {"on"}, [this](bool on) -> std::optional<Kind> {
        ++calls;
        return on ? std::optional<Kind>(Kind::Folder) : std::nullopt;
    });
    // Commands can still be added after this call, as several tests below do before they send a
    // request.
    dispatcher->addEventModule(files);
}

void TestCommandModule::cleanup()
{
    // Drops the dispatcher at the end of every row, before init() makes the next one.
    dispatcher.reset();
}

// The data column holds JSON text, and an empty string there means that the request has no data
// member at all. The reply column is compared as exact text, so its keys must be in sorted order.
void TestCommandModule::argumentsInBothShapes_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("reply");

    const QString twoHits = QStringLiteral(
        R"({"data":[{"kind":"file","line":1,"path":"a.txt","preview":"first"},{"kind":"file","line":2,"path":"a.txt"}]})");
    QTest::newRow("by name") << "search" << R"({"query":"a","limit":2})" << twoHits;
    QTest::newRow("in order") << "search" << R"(["a",2])" << twoHits;
    // A float with no fraction is taken as an integer. The refused counterpart is 1.5 among the
    // wrong shapes.
    QTest::newRow("whole number written as float") << "search" << R"(["a",2.0])" << twoHits;
    QTest::newRow("optional left out by name") << "greet" << R"({"name":"Ada"})" << R"({"data":"Hello, Ada"})";
    QTest::newRow("optional left out in order") << "greet" << R"(["Ada"])" << R"({"data":"Hello, Ada"})";
    QTest::newRow("optional as null") << "greet" << R"(["Ada",null])" << R"({"data":"Hello, Ada"})";
    QTest::newRow("optional given") << "greet" << R"({"title":"Dr","name":"Ada"})" << R"({"data":"Hello, Dr Ada"})";
    QTest::newRow("no parameters, no data") << "touch" << "" << "{}";
    QTest::newRow("no parameters, empty object") << "touch" << "{}" << "{}";
    QTest::newRow("no parameters, empty array") << "touch" << "[]" << "{}";
    // The array keeps its order, folder before file, while the object keys come back sorted. The
    // depth and preview that were not sent are missing from the reply too.
    QTest::newRow("struct with enums, map and nested structs")
        << "filter" << R"({"filter":{"kinds":["folder","file"],"sizes":{"a":1},"near":[{"path":"p","line":3,"kind":"file"}]}})"
        << R"({"data":{"kinds":["folder","file"],"near":[{"kind":"file","line":3,"path":"p"}],"sizes":{"a":1}}})";
    QTest::newRow("struct with every field")
        << "filter" << R"([{"kinds":[],"sizes":{},"depth":4,"near":[]}])"
        << R"({"data":{"depth":4,"kinds":[],"near":[],"sizes":{}}})";
    // The top of the range for std::uint8_t; 256 is refused in the next test.
    QTest::newRow("highest unsigned 8-bit") << "size" << "[255]" << R"({"data":510})";
    QTest::newRow("integer as floating point") << "ratio" << "[3]" << R"({"data":1.5})";
    QTest::newRow("own from_json") << "paint" << R"(["#00ff00"])" << R"({"data":65280})";
    QTest::newRow("json takes null") << "echo" << "[null]" << R"({"data":{"got":null}})";
    // A json parameter may be left out and then arrives as null, so the function cannot tell this
    // row from the one before.
    QTest::newRow("json left out is null") << "echo" << "{}" << R"({"data":{"got":null}})";
    QTest::newRow("optional result") << "maybe" << "[true]" << R"({"data":"folder"})";
    QTest::newRow("empty optional result") << "maybe" << "[false]" << "{}";
}

void TestCommandModule::argumentsInBothShapes()
{
    QFETCH(QString, event);
    QFETCH(QString, data);
    QFETCH(QString, reply);

    const json sent = data.isEmpty() ? json() : parsed(data);
    QCOMPARE(dispatcher->msgToQt(request(event.toStdString(), sent)), reply);
    // Guards against a command that runs twice for one request, which the reply alone would not
    // show.
    QCOMPARE(calls, 1);
}

// The error column leaves out the "bad data: " prefix, which the test adds. A path begins with the
// parameter name if the arguments came by name and with the zero-based index if they came in
// order, then goes on through fields, keys and elements.
void TestCommandModule::wrongShapesAreRefusedWithTheirPath_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("error");

    QTest::newRow("string for integer") << "search" << R"({"query":"a","limit":"5"})"
                                        << "/limit: expected integer, got string";
    QTest::newRow("in order: path is the index") << "search" << R"(["a","5"])" << "/1: expected integer, got string";
    // The message shows the value itself when a number does not fit, and only the JSON type when
    // the type is wrong, as in the row above.
    QTest::newRow("fraction for integer") << "search" << R"(["a",1.5])" << "/1: expected integer, got 1.5";
    QTest::newRow("above the type's range") << "size" << "[256]" << "/0: expected integer from 0 to 255, got 256";
    QTest::newRow("negative for unsigned") << "size" << "[-1]" << "/0: expected integer from 0 to 255, got -1";
    // 4294967296 is 2 to the power of 32. Cut to 32 bits it would become 0 and pass for a valid
    // limit, so the range has to be checked before the conversion.
    QTest::newRow("int beyond 32 bits") << "search" << R"(["a",4294967296])"
                                        << "/1: expected integer from -2147483648 to 2147483647, got 4294967296";
    QTest::newRow("missing by name") << "search" << R"({"query":"a"})" << "/limit: missing";
    QTest::newRow("missing in order") << "search" << R"(["a"])" << "/1: missing";
    // Without data the parameters are reported by name, beginning with the first one, and not by
    // index.
    QTest::newRow("no data at all") << "search" << "" << "/query: missing";
    QTest::newRow("null for a required parameter") << "search" << R"(["a",null])"
                                                   << "/1: expected integer, got null";
    QTest::newRow("unexpected member") << "search" << R"({"query":"a","limit":1,"limt":2})"
                                       << "/limt: unexpected member";
    // Paths are JSON Pointers, where ~ is written ~0 and / is written ~1, so the member a/b~c
    // becomes a~1b~0c. Unescaped, the slash would look like one more level.
    QTest::newRow("member name escaped as a pointer") << "touch" << R"({"a/b~c":1})"
                                                      << "/a~1b~0c: unexpected member";
    QTest::newRow("too many in order") << "search" << R"(["a",1,2])" << "/2: unexpected element";
    // The data as a whole is wrong here, so the message has no path in front.
    QTest::newRow("bare value") << "greet" << R"("Ada")"
                                << "expected an object of arguments by name or an array of them in order, got string";
    QTest::newRow("number for string") << "greet" << R"([7])" << "/0: expected string, got number";
    QTest::newRow("wrong optional") << "greet" << R"(["Ada",false])" << "/1: expected string, got boolean";
    QTest::newRow("string for boolean") << "maybe" << R"(["yes"])" << "/0: expected boolean, got string";
    QTest::newRow("string for floating point") << "ratio" << R"(["1"])" << "/0: expected number, got string";
    QTest::newRow("array for struct") << "filter" << "[[]]" << "/0: expected object, got array";
    QTest::newRow("struct field missing") << "filter" << R"([{"kinds":[],"near":[]}])" << "/0/sizes: missing";
    QTest::newRow("struct member unknown") << "filter" << R"([{"kinds":[],"sizes":{},"near":[],"deep":1}])"
                                           << "/0/deep: unexpected member";
    // The path runs through the parameter filter, its field kinds and index 1, since "file" at
    // index 0 is valid.
    QTest::newRow("enum in an array") << "filter" << R"({"filter":{"kinds":["file","link"],"sizes":{},"near":[]}})"
                                      << R"(/filter/kinds/1: expected one of "file", "folder", got "link")";
    QTest::newRow("enum of the wrong type") << "filter" << R"([{"kinds":[1],"sizes":{},"near":[]}])"
                                            << R"(/0/kinds/0: expected one of "file", "folder", got number)";
    // The key a holds a valid integer, so the error names the second key, b/, with its slash
    // escaped.
    QTest::newRow("map value") << "filter" << R"([{"kinds":[],"sizes":{"a":1,"b/":"2"},"near":[]}])"
                               << "/0/sizes/b~1: expected integer, got string";
    // An optional field may be missing, but once present its value must fit the type, here an
    // unsigned of 32 bits.
    QTest::newRow("optional field of the wrong type") << "filter" << R"([{"kinds":[],"sizes":{},"near":[],"depth":-2}])"
                                                      << "/0/depth: expected integer from 0 to 4294967295, got -2";
    // The first element is valid, so index 1 shows that the path follows the element that failed.
    QTest::newRow("nested struct in an array")
        << "filter" << R"([{"kinds":[],"sizes":{},"near":[{"path":"p","line":1,"kind":"file"},{"path":2,"line":1,"kind":"file"}]}])"
        << "/0/near/1/path: expected string, got number";
    QTest::newRow("own from_json refuses") << "paint" << R"(["red"])" << "/0: expected #rrggbb";
}

void TestCommandModule::wrongShapesAreRefusedWithTheirPath()
{
    QFETCH(QString, event);
    QFETCH(QString, data);
    QFETCH(QString, error);

    const json sent = data.isEmpty() ? json() : parsed(data);
    const json reply = parsed(dispatcher->msgToQt(request(event.toStdString(), sent)));
    QCOMPARE(reply, json({{"code", "bad-data"}, {"error", "bad data: " + error.toStdString()}}));
    // The refusal has to come before the function starts, or a command could act on arguments that
    // were never valid.
    QCOMPARE(calls, 0);
}

// The row names are also the command names that the test registers, and they reappear as the event
// in the expected replies. Renaming a row means changing the command and the reply as well.
void TestCommandModule::failuresOfTheFunction_data()
{
    QTest::addColumn<QString>("reply");

    // A CommandError passes on its own code and text, without the event and module members that
    // the other two failures carry.
    QTest::newRow("command error") << R"({"code":"ENOENT","error":"no such file"})";
    QTest::newRow("other exception") << R"({"code":"module-failed","error":"module failed: disk on fire","event":"other exception","module":"files"})";
    // The function itself succeeds here and the conversion of its result fails, which is reported
    // like an exception thrown by the function.
    QTest::newRow("result the page cannot get") << R"({"code":"module-failed","error":"module failed: a value of Kind that KAVRI_ENUM does not name","event":"result the page cannot get","module":"files"})";
}

void TestCommandModule::failuresOfTheFunction()
{
    QFETCH(QString, reply);

    files->command("command error", [] { throw CommandError("ENOENT", "no such file"); });
    files->command("other exception", []() -> int { throw std::runtime_error("disk on fire"); });
    // A scoped enum is stored as an int, so the cast is well defined, but 7 matches neither entry
    // of KAVRI_ENUM.
    files->command("result the page cannot get", [] { return Kind(7); });
    // The tag of the current row picks which of the three commands is called. The nullptr becomes
    // a JSON null, so no data is sent.
    QCOMPARE(dispatcher->msgToQt(request(QTest::currentDataTag(), nullptr)), reply);
}

using Start = std::function<void(CommandModule *)>;
// QtTest keeps column values in QVariant-like storage by meta type, so a std::function needs this
// declaration before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(Start)

void TestCommandModule::answeredLaterFromAnotherThread_data()
{
    // Every row registers its own command called later with one parameter n, so the test can send
    // the same request to each. It sends 3, which explains the threes in the answers.
    QTest::addColumn<Start>("start");
    QTest::addColumn<QString>("answer");

    QTest::newRow("reply answered") << Start([](CommandModule *m) {
        // The names cover only what the page sends: a DeferredReply in front takes no name. With n
        // = 3 the vector holds three elements of value 3.
        m->command("later", {"n"}, [](DeferredReply reply, int n) {
            std::thread([reply = std::move(reply), n]() mutable { reply.answer(std::vector<int>(std::size_t(n), n)); })
                .detach();
        });
    }) << R"({"data":[3,3,3],"deferred":1})";
    QTest::newRow("reply failed with a code") << Start([](CommandModule *m) {
        m->command("later", {"n"}, [](DeferredReply reply, int) {
            std::thread([reply = std::move(reply)]() mutable { reply.fail(CommandError("EBUSY", "busy")); }).detach();
        });
    }) << R"({"code":"EBUSY","deferred":1,"error":"busy"})";
    // A command may return a future in place of taking a DeferredReply. The result of the future
    // becomes the data, and the empty preview is left out as usual.
    QTest::newRow("future") << Start([](CommandModule *m) {
        m->command("later", {"n"}, [](int n) { return QtConcurrent::run([n] { return Hit{"f", n, {}, Kind::Folder}; }); });
    }) << R"({"data":{"kind":"folder","line":3,"path":"f"},"deferred":1})";
    QTest::newRow("future without result") << Start([](CommandModule *m) {
        m->command("later", {"n"}, [](int) { return QtConcurrent::run([] {}); });
    }) << R"({"deferred":1})";
    // The code of a CommandError survives the trip through the future, and the expected answer is
    // the same for both Qt branches below.
    QTest::newRow("future with a command error") << Start([](CommandModule *m) {
        m->command("later", {"n"}, [](int) {
            return QtConcurrent::run([]() -> int { throw CommandError("EACCES", "not yours"); });
        });
    }) << R"({"code":"EACCES","deferred":1,"error":"not yours"})";
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    const QString lost = QStringLiteral(R"({"code":"module-failed","deferred":1,"error":"module failed: disk on fire"})");
#else
    // Qt 5's QtConcurrent keeps nothing of an exception that is no QException.
    const QString lost = QStringLiteral(R"({"code":"module-failed","deferred":1,"error":"module failed: unknown exception"})");
#endif
    QTest::newRow("future with another exception") << Start([](CommandModule *m) {
        m->command("later", {"n"}, [](int) {
            return QtConcurrent::run([]() -> int { throw std::runtime_error("disk on fire"); });
        });
    }) << lost;
    // The future is already finished when the command returns it, yet the answer still comes as a
    // deferred one. Cancelled without a result, it is reported as abandoned and not left without
    // an answer.
    QTest::newRow("cancelled future") << Start([](CommandModule *m) {
        m->command("later", {"n"}, [](int) {
            QFutureInterface<int> promise;
            promise.reportStarted();
            promise.reportCanceled();
            promise.reportFinished();
            return promise.future();
        });
    }) << R"({"code":"request-abandoned","deferred":1,"error":"request abandoned"})";
}

void TestCommandModule::answeredLaterFromAnotherThread()
{
    QFETCH(Start, start);
    QFETCH(QString, answer);

    start(files);
    // The spy must exist before the request is sent, since the other thread may answer at any
    // moment afterwards.
    QSignalSpy answers(dispatcher.get(), &WebEventDispatch::replyToWeb);
    // The braces make the array [3], so n is passed in order. The number 1 is what ties this first
    // reply to the answer that follows.
    QCOMPARE(dispatcher->msgToQt(request("later", {3})), QStringLiteral(R"({"deferred":1})"));
    // Runs the event loop while waiting, for up to five seconds.
    QVERIFY(answers.wait(5000));
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.at(0).at(0).toString(), answer);
    // Bad data is refused at once, the deferred command never starts.
    QCOMPARE(dispatcher->msgToQt(request("later", {"3"})),
             QStringLiteral(R"({"code":"bad-data","error":"bad data: /0: expected integer, got string"})"));
}

void TestCommandModule::eventsWithoutACommandGoToTheShares()
{
    // The module is known but has no such command, which gives unhandled-event. A module that is
    // gone gives unknown-module, as aCommandMayDestroyItsModule() shows.
    QCOMPARE(dispatcher->msgToQt(request("nothing", nullptr)), QStringLiteral(R"({"code":"unhandled-event","error":"nothing have not any handler","event":"nothing","module":"files"})"));
    // Not the context menu either: that event is the bridge's own.
    QCOMPARE(dispatcher->msgToQt(request("context-menu", nullptr)), QStringLiteral("{}"));
    QCOMPARE(calls, 0);
}

void TestCommandModule::registrationRefusesWhatThePageCouldNotCall()
{
    // One name for two parameters: the counts have to match.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, files->command("x", {"a"}, [](int, int) {}));
    // With the same name twice, arguments sent by name could not be told apart.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, files->command("x", {"a", "a"}, [](int, int) {}));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, files->command("x", {""}, [](int) {}));
    // A second command under a taken name is refused and does not replace the first, which the
    // request at the end confirms.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, files->command("search", [] {}));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, files->command("context-menu", [] {}));
    // The one that was there still answers.
    QCOMPARE(dispatcher->msgToQt(request("search", {"q", 0})), QStringLiteral(R"({"data":[]})"));
}

void TestCommandModule::aCommandMayDestroyItsModule()
{
    // The word is taken by value, so it is still there after the module is gone. The lambda reads
    // its captured this after the delete, so the test relies on the running function outliving its
    // module.
    files->command("quit", {"word"}, [this](std::string word) {
        delete files;
        files = nullptr;
        return word + "!";
    });
    QCOMPARE(dispatcher->msgToQt(request("quit", {"bye"})), QStringLiteral(R"({"data":"bye!"})"));
    // The same request again finds no module, so the dispatcher must have forgotten the one that
    // was deleted.
    QCOMPARE(dispatcher->msgToQt(request("quit", {"bye"})), QStringLiteral("{\"code\":\"unknown-module\",\"error\":\"can't find module handler\",\"event\":\"quit\",\"module\":\"files\"}"));
}

using Push = std::function<void(CommandModule &)>;
// Needed for the same reason as with Start: the push column holds a std::function.
Q_DECLARE_METATYPE(Push)

void TestCommandModule::pushesAreCheckedAgainstTheirDeclaration_data()
{
    QTest::addColumn<Push>("push");
    // The push the page gets; empty when push() refused it.
    QTest::addColumn<QString>("sent");

    QTest::newRow("declared struct")
        << Push([](CommandModule &m) { m.push("found", Hit{"a.txt", 2, std::nullopt, Kind::Folder}); })
        << R"({"data":{"kind":"folder","line":2,"path":"a.txt"},"event":"found","module":"files"})";
    QTest::newRow("declared without data")
        << Push([](CommandModule &m) { m.push("done"); })
        << R"({"event":"done","module":"files"})";
    // Plain json is checked against the declared struct. It passes with kind given as its string
    // and with the optional preview missing.
    QTest::newRow("json that has the declared shape")
        << Push([](CommandModule &m) { m.push("found", json{{"path", "b"}, {"line", 1}, {"kind", "file"}}); })
        << R"({"data":{"kind":"file","line":1,"path":"b"},"event":"found","module":"files"})";
    // A push keeps the data member and sets it to null, whereas a command that returns an empty
    // optional leaves data out.
    QTest::newRow("empty optional is null")
        << Push([](CommandModule &m) { m.push("maybe", std::optional<int>()); })
        << R"({"data":null,"event":"maybe","module":"files"})";
    QTest::newRow("not declared") << Push([](CommandModule &m) { m.push("lost", 1); }) << "";
    QTest::newRow("json of another shape")
        << Push([](CommandModule &m) { m.push("found", json{{"path", 1}, {"line", 1}, {"kind", "file"}}); }) << "";
    // The declaration is std::optional<int>, so a string does not match even though the push
    // itself exists.
    QTest::newRow("value of another type") << Push([](CommandModule &m) { m.push("maybe", std::string("x")); }) << "";
    QTest::newRow("data for a push without") << Push([](CommandModule &m) { m.push("done", 1); }) << "";
    QTest::newRow("none for a push with data") << Push([](CommandModule &m) { m.push("found"); }) << "";
}

void TestCommandModule::pushesAreCheckedAgainstTheirDeclaration()
{
    QFETCH(Push, push);
    QFETCH(QString, sent);

    // The form without a type declares a push that carries no data, so push("done", 1) and
    // push("found") are both refused in the rows above.
    files->declarePush<Hit>("found").declarePush("done").declarePush<std::optional<int>>("maybe");
    // A name can be declared once for each module, even when the second declaration has another
    // type.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, files->declarePush<int>("done"));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, files->declarePush("context-menu-closed"));
    // A call makes the page a listener.
    QCOMPARE(dispatcher->msgToQt(request("touch", nullptr)), QStringLiteral("{}"));
    // Created after the touch call, so it records only what the push under test sends.
    QSignalSpy pushes(dispatcher.get(), &WebEventDispatch::signalToWeb);
    if (sent.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, push(*files));
        // Gives a push that was queued despite the exception time to arrive, so that the count of
        // 0 is not merely taken too early.
        QTest::qWait(50);
        QCOMPARE(pushes.size(), 0);
    } else {
        push(*files);
        // The signal may come during push() or later from the event loop. The size is checked
        // first because wait() would look only for a further signal.
        QVERIFY(pushes.size() == 1 || pushes.wait(5000));
        QCOMPARE(parsed(pushes.at(0).at(0).toString()), json::parse(sent.toStdString()));
    }
}

KAVRI_TEST_MAIN(TestCommandModule)
#include "tst_commandmodule.moc"
