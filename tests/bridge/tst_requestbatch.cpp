// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Requests the page issued together: each is judged, read, routed and
// answered as if it had come alone, a bad one fails by itself, and a batch
// is bounded.
#include "bridge/batchrule.h"
#include "bridge/channelswap.h"
#include "bridge/webeventdispatch.h"

#include <kavri/deferredreply.h>

#include "kavritest.h"
#include "testmodules.h"

#include <memory>

using KavriTest::ScriptedModule;

namespace {

// Compared whole, so a refusal that named the request or carried any detail of it would fail the
// tests.
const QString refused = QStringLiteral(R"({"code":"origin-not-allowed","error":"origin not allowed"})");

// Answers are joined by newlines, and JSON writes a newline inside a string as an escape, so a raw
// one can only stand between two answers. Empty parts are kept, which makes a missing answer show
// up as a wrong count or an empty entry.
QStringList lines(const QString &text)
{
    return text.split(QLatin1Char('\n'));
}

// Qt 5's QStringList has no (count, value) constructor.
QStringList repeated(int count, const QString &text)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << text;
    return list;
}

} // namespace

// Each test builds its own dispatchers and modules, so there is no init or cleanup, and the
// numbers of deferred requests start at 1 every time.
class TestRequestBatch : public QObject
{
    Q_OBJECT

private slots:
    void split_data();
    void split();
    void eachAsIfAlone_data();
    void eachAsIfAlone();
    void cancelInsideABatch();
    void oversizeBatchReadsNothing_data();
    void oversizeBatchReadsNothing();
    void refusedDocumentCountsEveryRequest();
    void moduleDestroyingTheBridgeMidBatch();
};

void TestRequestBatch::split_data()
{
    QTest::addColumn<QString>("batch");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("requests");
    QTest::newRow("one") << QStringLiteral("{}") << true << QStringList{QStringLiteral("{}")};
    QTest::newRow("empty is one empty request") << QString() << true << QStringList{QString()};
    QTest::newRow("three") << QStringLiteral("a\nb\nc") << true
                           << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    QTest::newRow("empty lines kept") << QStringLiteral("\na\n") << true
                                      << QStringList{QString(), QStringLiteral("a"), QString()};
    // Newlines separate requests, so n of them make n + 1 empty requests: MaxRequests - 1 newlines
    // land exactly on the limit, and the next row's MaxRequests newlines go one over it.
    QTest::newRow("at the count") << QString(int(Kavri::Batch::MaxRequests) - 1, QLatin1Char('\n')) << true
                                  << repeated(int(Kavri::Batch::MaxRequests), QString());
    QTest::newRow("one over the count") << QString(int(Kavri::Batch::MaxRequests), QLatin1Char('\n')) << false
                                        << QStringList();
    // A single request may fill the whole allowance, as the size limit counts the text of the
    // batch and not its parts.
    QTest::newRow("at the size") << QString(int(Kavri::Batch::MaxUnits), QLatin1Char('x')) << true
                                 << QStringList{QString(int(Kavri::Batch::MaxUnits), QLatin1Char('x'))};
    QTest::newRow("one over the size") << QString(int(Kavri::Batch::MaxUnits) + 1, QLatin1Char('x')) << false
                                       << QStringList();
}

void TestRequestBatch::split()
{
    QFETCH(QString, batch);
    QFETCH(bool, ok);
    QFETCH(QStringList, requests);
    // Starts out filled so that leftovers are noticed: a split that succeeds must replace the old
    // content, and one that fails must leave the vector empty, as the failing rows expect.
    std::vector<QStringView> got{QStringView(u"stale")};
    QCOMPARE(Kavri::Batch::split(batch, got), ok);
    QStringList texts;
    // The views own no text, so they are copied out while the batch is still alive.
    for (QStringView v : got)
        texts << v.toString();
    QCOMPARE(texts, requests);
}

// Every row's requests go once alone to one dispatcher and once as a batch
// (plain and swapped) to another set up the same way: the answers and what
// the modules saw must be the same.
void TestRequestBatch::eachAsIfAlone_data()
{
    QTest::addColumn<QStringList>("requests");
    const QString good = QStringLiteral(R"({"module":"echo","event":"e","data":{"q":"\"\\ é 😀"}})");
    // The empty string becomes an empty line in the joined batch and still needs an answer of its
    // own. The good request at both ends shows that the failures between them do not stop the
    // batch or shift its answers.
    QTest::newRow("good and bad mixed")
        << QStringList{good, QStringLiteral(R"({"module":"echo",)"), QStringLiteral(R"({"module":"nobody"})"),
                       QStringLiteral("[1]"), QStringLiteral(R"({"event":"e"})"), QString(), good};
    QTest::newRow("a module that fails, then one that answers")
        << QStringList{QStringLiteral(R"({"module":"echo","event":"throw"})"), good};
    QTest::newRow("an unhandled event between two good ones")
        << QStringList{good, QStringLiteral(R"({"module":"echo","event":"decline"})"), good};
    // These two characters have a meaning of their own in swapped text, so the module must still
    // receive them unchanged when they are part of the data.
    QTest::newRow("texts holding the swapped characters")
        << QStringList{QStringLiteral(u"{\"module\":\"echo\",\"event\":\"e\",\"data\":\"\uE000\uE001\"}"), good};
    QTest::newRow("deferred and at once") << QStringList{QStringLiteral(R"({"module":"echo","event":"later"})"), good};
}

void TestRequestBatch::eachAsIfAlone()
{
    QFETCH(QStringList, requests);
    // Three equal hosts keep the runs apart: each has its own deferred numbers and its own record
    // of envelopes, so a difference can only come from how the requests were sent. The handler
    // captures this, so a Host must not be copied or moved.
    struct Host
    {
        WebEventDispatch dispatch{nullptr};
        ScriptedModule echo{"echo"};
        std::vector<json> seen;
        std::vector<std::shared_ptr<DeferredReply>> later;
        Host()
        {
            echo.handler = [this](const std::string &event, json &p) {
                // Recorded before anything is changed, so the comparison covers the envelope as it
                // was handed over, also for the events that then throw or decline.
                seen.push_back(p);
                if (event == "throw")
                    throw std::runtime_error("no");
                if (event == "decline")
                    return false;
                // The reply is kept in the host so that it is still held when the open counts are
                // compared at the end of the test.
                if (event == "later")
                    later.push_back(std::make_shared<DeferredReply>(DeferredReply::take(p)));
                p["response"] = p["data"];
                return true;
            };
            dispatch.addEventModule(&echo, Kavri::Ownership::HostOwns);
        }
    };
    Host alone, batched, swapped;
    QStringList answers;
    for (const QString &r : requests)
        answers << alone.dispatch.msgToQt(r);
    QCOMPARE(lines(batched.dispatch.msgToQtBatch(requests.join(QLatin1Char('\n')), false)), answers);
    // Only the request text is swapped. The answers are compared with the same unswapped list as
    // in the plain run.
    QCOMPARE(lines(swapped.dispatch.msgToQtBatch(Kavri::swapChannelText(requests.join(QLatin1Char('\n'))), true)),
             answers);
    QCOMPARE(batched.seen, alone.seen);
    QCOMPARE(swapped.seen, alone.seen);
    // The deferred ones are open as they would be alone.
    QCOMPARE(batched.dispatch.replies().openCount(), alone.dispatch.replies().openCount());
}

void TestRequestBatch::cancelInsideABatch()
{
    WebEventDispatch dispatch(nullptr);
    ScriptedModule slow("slow");
    std::shared_ptr<DeferredReply> reply;
    slow.handler = [&reply](const std::string &, json &p) {
        reply = std::make_shared<DeferredReply>(DeferredReply::take(p));
        return true;
    };
    dispatch.addEventModule(&slow, Kavri::Ownership::HostOwns);
    QSignalSpy answers(&dispatch, &WebEventDispatch::replyToWeb);

    // The cancel after the request in the same batch finds it waiting.
    const QString batch = QStringLiteral("{\"module\":\"slow\"}\n{\"cancel\":1}\n{\"cancel\":1}\n{\"cancel\":0}");
    // Requests run in order: the first is deferred under number 1, the first cancel finds it
    // waiting and gets true, the second finds nothing left and gets false. Zero is not a number a
    // deferred request can have, so it is an error and not just false.
    QCOMPARE(lines(dispatch.msgToQtBatch(batch, false)),
             (QStringList{QStringLiteral(R"({"deferred":1})"), QStringLiteral(R"({"data":true})"),
                          QStringLiteral(R"({"data":false})"),
                          QStringLiteral(R"({"code":"bad-cancel","error":"bad cancel: expected the number of a deferred request"})")}));
    QVERIFY(reply);
    QVERIFY(!reply->isWaiting());
    // Answering after the cancel must have no effect. Events are processed before the check, so an
    // answer that was merely queued would be caught too.
    reply->answer(json("late"));
    QCoreApplication::processEvents();
    QVERIFY(answers.isEmpty());
    QCOMPARE(dispatch.replies().openCount(), std::size_t(0));
}

void TestRequestBatch::oversizeBatchReadsNothing_data()
{
    QTest::addColumn<QString>("batch");
    const QString one = QStringLiteral(R"({"module":"m"})");
    QStringList many;
    // The <= makes it MaxRequests + 1 requests, one more than allowed.
    for (std::size_t i = 0; i <= Kavri::Batch::MaxRequests; ++i)
        many << one;
    QTest::newRow("too many requests") << many.join(QLatin1Char('\n'));
    // Just two requests, so the count is fine and the padding alone breaks the size limit. Spaces
    // are valid around JSON, so neither request is malformed by them.
    QTest::newRow("too many characters")
        << one + QLatin1Char('\n') + QString(int(Kavri::Batch::MaxUnits), QLatin1Char(' ')) + one;
}

void TestRequestBatch::oversizeBatchReadsNothing()
{
    QFETCH(QString, batch);
    WebEventDispatch dispatch(nullptr);
    ScriptedModule module("m");
    dispatch.addEventModule(&module, Kavri::Ownership::HostOwns);
    const QString answer = dispatch.msgToQtBatch(batch, false);
    // The batch is turned down as a whole with one answer, not one per request. The failure
    // message is cut short because a wrong answer could run to thousands of lines.
    QVERIFY2(!answer.contains(QLatin1Char('\n')), qPrintable(answer.left(200)));
    QCOMPARE(answer, QStringLiteral(R"({"code":"bad-request","error":"bad batch: more than %1 requests or %2 characters"})")
                         .arg(Kavri::Batch::MaxRequests)
                         .arg(Kavri::Batch::MaxUnits));
    QVERIFY(module.events.empty());
    // Nothing else changed: the next request is answered as ever.
    QCOMPARE(dispatch.msgToQt(QStringLiteral(R"({"module":"m","event":"e"})")),
             QStringLiteral(R"({"code":"unhandled-event","error":"e have not any handler","event":"e","module":"m"})"));
}

void TestRequestBatch::refusedDocumentCountsEveryRequest()
{
    WebEventDispatch dispatch(nullptr);
    ScriptedModule module("m");
    dispatch.addEventModule(&module, Kavri::Ownership::HostOwns);
    int cuts = 0;
    dispatch.setRefusedFloodListener([&cuts] { ++cuts; });
    dispatch.documents().begin(QUrl(QStringLiteral("https://elsewhere.example/")), false);

    // Two ordinary requests, a cancel and broken JSON. All four get the same refusal, so it is
    // decided before the text is looked at.
    const QString four = QStringLiteral("{\"module\":\"m\"}\n{\"module\":\"m\"}\n{\"cancel\":1}\n{");
    // The loop sends all but one of these batches and the last is sent on its own. With a limit of
    // 100 that would be 24 batches, 96 calls, and then the 4 that reach it. This needs
    // MaxRefusedCalls to be a multiple of 4, or the last batch would fall short.
    const int batches = WebEventDispatch::MaxRefusedCalls / 4;
    for (int i = 0; i < batches - 1; ++i)
        QCOMPARE(lines(dispatch.msgToQtBatch(four, i % 2)), repeated(4, refused));
    // Lets a queued call to the listener arrive, so that a count of zero means it was not
    // triggered early.
    QCoreApplication::processEvents();
    QCOMPARE(cuts, 0);
    // The last batch reaches the limit as the same calls one by one would.
    QCOMPARE(lines(dispatch.msgToQtBatch(four, false)), repeated(4, refused));
    QCoreApplication::processEvents();
    QCOMPARE(cuts, 1);
    QVERIFY(module.events.empty());
    // Refused whole, an oversize batch says nothing more to that document.
    QCOMPARE(dispatch.msgToQtBatch(QString(int(Kavri::Batch::MaxUnits) + 1, QLatin1Char(' ')), false), refused);
}

void TestRequestBatch::moduleDestroyingTheBridgeMidBatch()
{
    // On the heap because the handler deletes it while the batch is still running. The handler
    // then nulls this pointer through its reference, which the test checks at the end.
    auto *dispatch = new WebEventDispatch(nullptr);
    auto *closer = new ScriptedModule("closer");
    int after = 0;
    closer->handler = [&dispatch, &after](const std::string &event, json &p) {
        if (event == "close") {
            delete dispatch;
            dispatch = nullptr;
        } else {
            ++after;
        }
        // The envelope is written after the dispatcher is gone, so it must not live inside the
        // dispatcher, and the response set here must still reach the page.
        p["response"] = 1;
        return true;
    };
    // HostOwns is essential here: the module must survive the dispatcher's deletion, since its own
    // handler is running at that moment. The test deletes it at the end.
    dispatch->addEventModule(closer, Kavri::Ownership::HostOwns);
    const QString batch = QStringLiteral("{\"module\":\"closer\",\"event\":\"close\"}\n{\"module\":\"closer\",\"event\":\"x\"}");
    WebEventDispatch *target = dispatch;
    // The closing request still gets its normal answer, while the one after it is answered with
    // bridge-gone and never reaches the module, so after stays 0. From here on target points to a
    // deleted object and must not be used.
    QCOMPARE(lines(target->msgToQtBatch(batch, false)),
             (QStringList{QStringLiteral(R"({"data":1})"), QStringLiteral(R"({"code":"bridge-gone","error":"the bridge is gone"})")}));
    QCOMPARE(after, 0);
    QVERIFY(!dispatch);
    delete closer;
}

QTEST_MAIN(TestRequestBatch)
#include "tst_requestbatch.moc"
