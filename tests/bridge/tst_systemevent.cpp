// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bridge/webeventdispatch.h"

#include "kavritest.h"
#include "testmodules.h"

#include <functional>
#include <stdexcept>

using KavriTest::ScriptedModule;

namespace {

// A receiver of the kind the view and the host connect: a slot onMessage with
// the signal's parameters, connected by its text signature.
class Receiver : public QObject
{
    Q_OBJECT
public:
    using Script = std::function<bool(const std::string &, json &)>;

    // The connection is made from text, so the types must be spelled as in the signal's own
    // declaration. A mismatch still compiles; Qt only warns at run time, and the receiver then
    // hears nothing.
    Receiver(WebEventDispatch &dispatcher, Script script) : script(std::move(script))
    {
        connect(&dispatcher, SIGNAL(kavriSystemEvent(const std::string&, json&)), this,
                SLOT(onMessage(const std::string&, json&)));
    }

    QStringList events;
    QStringList envelopes;

public Q_SLOTS:
    // Name and envelope are noted before the script runs. A script that changes the envelope
    // therefore leaves the note as it was on arrival, and a script that throws still leaves a
    // note.
    bool onMessage(const std::string &eventName, json &parameter)
    {
        events << QString::fromStdString(eventName);
        envelopes << QString::fromStdString(parameter.dump());
        return script(eventName, parameter);
    }

private:
    Script script;
};

bool yes(const std::string &, json &)
{
    return true;
}

bool no(const std::string &, json &)
{
    return false;
}

} // namespace

class TestSystemEvent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noReceiverAnswersFalse();
    void lastReceiverAnswers_data();
    void lastReceiverAnswers();
    void envelopeReachesReceivers_data();
    void envelopeReachesReceivers();
    void receiversShareOneEnvelope();
    void unreadableTextsAnswerFalse_data();
    void unreadableTextsAnswerFalse();
    void throwingReceiverAnswersFalse();
};

// The text is well formed, so only the lack of a connected receiver can make the answer false.
void TestSystemEvent::noReceiverAnswersFalse()
{
    WebEventDispatch dispatcher(nullptr);
    QVERIFY(!dispatcher.sysmsgToQt(QStringLiteral(R"({"event":"titlebar-hover","data":[]})")));
}

void TestSystemEvent::lastReceiverAnswers_data()
{
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("second");

    QTest::newRow("true, false") << true << false;
    QTest::newRow("false, true") << false << true;
    QTest::newRow("true, true") << true << true;
    QTest::newRow("false, false") << false << false;
}

// Qt calls directly connected slots in the order of connection, and the signal returns what the
// last one returned. In the row "true, false" the first receiver says true, yet the answer is
// false. Both must have noted the event, so a true from the first does not end the round.
void TestSystemEvent::lastReceiverAnswers()
{
    QFETCH(bool, first);
    QFETCH(bool, second);

    WebEventDispatch dispatcher(nullptr);
    Receiver one(dispatcher, first ? yes : no);
    Receiver two(dispatcher, second ? yes : no);

    QCOMPARE(dispatcher.sysmsgToQt(QStringLiteral(R"({"event":"e"})")), second);
    QCOMPARE(one.events, QStringList{QStringLiteral("e")});
    QCOMPARE(two.events, QStringList{QStringLiteral("e")});
}

void TestSystemEvent::envelopeReachesReceivers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("eventName");
    QTest::addColumn<QString>("envelope");

    // The expected envelopes list their keys alphabetically, because the json object sorts them
    // when dumped, whatever order the text had.
    QTest::newRow("event and data") << R"({"event":"titlebar-hover","data":[{"status":true}]})" << "titlebar-hover"
                                    << R"({"data":[{"status":true}],"event":"titlebar-hover"})";
    // A missing event gives an empty name, and the key turns up in the envelope as null. In the
    // next row the 5 stays a number in the envelope while the name is empty as well.
    QTest::newRow("no event") << R"({"data":1})" << "" << R"({"data":1,"event":null})";
    QTest::newRow("event not a string") << R"({"event":5,"data":1})" << "" << R"({"data":1,"event":5})";
    // The text null is taken like an empty object, whereas other values that are no object are
    // refused, as the rows for unreadable texts show.
    QTest::newRow("null text") << "null" << "" << R"({"event":null})";
    QTest::newRow("module passed on, not routed") << R"({"module":"demo","event":"e"})" << "e"
                                                  << R"({"event":"e","module":"demo"})";
    // The explicit length of 17 carries the text past the zero: 13 characters of JSON, the zero,
    // then letters. Without it fromUtf8 would stop at the zero, and nothing would be left to cut.
    QTest::newRow("cut at U+0000") << QString::fromUtf8("{\"event\":\"e\"}\0junk", 17) << "e" << R"({"event":"e"})";
}

void TestSystemEvent::envelopeReachesReceivers()
{
    QFETCH(QString, text);
    QFETCH(QString, eventName);
    QFETCH(QString, envelope);

    WebEventDispatch dispatcher(nullptr);
    auto *module = new ScriptedModule("demo");
    // Registered under the very name that one row puts in its envelope, so that its empty list of
    // events at the end shows that system events bypass modules.
    dispatcher.addEventModule(module);
    Receiver receiver(dispatcher, yes);

    QVERIFY(dispatcher.sysmsgToQt(text));
    QCOMPARE(receiver.events, QStringList{eventName});
    QCOMPARE(receiver.envelopes, QStringList{envelope});
    QVERIFY(module->events.empty());
}

void TestSystemEvent::receiversShareOneEnvelope()
{
    WebEventDispatch dispatcher(nullptr);
    // This one is connected first, so its changes are in the envelope by the time the second
    // receiver notes it.
    Receiver first(dispatcher, [](const std::string &, json &p) {
        p["data"].push_back("first");
        p["event"] = "renamed";
        return true;
    });
    Receiver second(dispatcher, no);

    QVERIFY(!dispatcher.sysmsgToQt(QStringLiteral(R"({"event":"e","data":[0]})")));
    // The name was taken before the emission; the envelope is live.
    QCOMPARE(second.events, QStringList{QStringLiteral("e")});
    QCOMPARE(second.envelopes, QStringList{QStringLiteral(R"({"data":[0,"first"],"event":"renamed"})")});
}

void TestSystemEvent::unreadableTextsAnswerFalse_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("not JSON") << "{event:1}";
    QTest::newRow("two values") << R"({"event":"e"} {})";
    QTest::newRow("comment") << R"({"event":"e"} /**/)";
    QTest::newRow("array") << R"([{"event":"e"}])";
    QTest::newRow("string") << R"("e")";
    QTest::newRow("number") << "1";
    // The object is one level and the 512 arrays inside it make 513.
    QTest::newRow("513 levels") << R"({"event":"e","data":)" + QString(512, QLatin1Char('[')) + QString(512, QLatin1Char(']')) + "}";
    QTest::newRow("100000 brackets") << QString(100000, QLatin1Char('[')) + QString(100000, QLatin1Char(']'));
}

void TestSystemEvent::unreadableTextsAnswerFalse()
{
    QFETCH(QString, text);

    WebEventDispatch dispatcher(nullptr);
    Receiver receiver(dispatcher, yes);

    QVERIFY(!dispatcher.sysmsgToQt(text));
    QVERIFY(receiver.events.isEmpty());
    // A refused text leaves the dispatcher usable. This also shows that the receiver was connected
    // all along, so its empty list above means that it was not called.
    QVERIFY(dispatcher.sysmsgToQt(QStringLiteral(R"({"event":"e"})")));
}

void TestSystemEvent::throwingReceiverAnswersFalse()
{
    WebEventDispatch dispatcher(nullptr);
    bool fail = true;
    Receiver receiver(dispatcher, [&fail](const std::string &, json &) -> bool {
        if (fail)
            throw std::runtime_error("receiver failed");
        return true;
    });

    // The exception must end inside the dispatcher and become false; if it escaped, the test
    // itself would fail here.
    QVERIFY(!dispatcher.sysmsgToQt(QStringLiteral(R"({"event":"e"})")));
    fail = false;
    QVERIFY(dispatcher.sysmsgToQt(QStringLiteral(R"({"event":"e"})")));
    // Two, because the receiver notes the event before its script throws.
    QCOMPARE(receiver.events.size(), 2);
}

KAVRI_TEST_MAIN(TestSystemEvent)
#include "tst_systemevent.moc"
