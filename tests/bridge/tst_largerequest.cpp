// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// A request whose text the host reads from the page's blob instead of the
// channel: the module gets the same envelope, the page the same answer
// (under the number its notice was replied), and everything that guards
// the channel guards this road too.
#include "bridge/webeventdispatch.h"

#include <kavri/deferredreply.h>

#include "kavritest.h"
#include "testmodules.h"

#include <memory>

using KavriTest::ScriptedModule;

namespace {

const QString notice = QStringLiteral(R"({"kavriRequest":"blob:qrc:/r"})");

// What a page's Blob of the text holds: its UTF-8 bytes.
std::vector<std::uint8_t> blobBytes(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return std::vector<std::uint8_t>(utf8.begin(), utf8.end());
}

// The answer less its number: what the reply on the channel would have been.
json withoutNumber(const QString &answer, quint64 id)
{
    json value = json::parse(answer.toStdString());
    if (value.value("deferred", json()) != json(id))
        return json("wrong number in " + answer.toStdString());
    value.erase("deferred");
    return value;
}

struct Host
{
    WebEventDispatch dispatch{nullptr};
    ScriptedModule echo{"echo"};
    std::vector<json> seen;
    std::shared_ptr<DeferredReply> later;
    std::vector<std::pair<QString, WebEventDispatch::BlobDone>> reads;

    Host()
    {
        echo.handler = [this](const std::string &event, json &p) {
            seen.push_back(p);
            if (event == "later") {
                later = std::make_shared<DeferredReply>(DeferredReply::take(p));
                return true;
            }
            if (event == "throw")
                throw std::runtime_error("no");
            p["response"] = p["data"];
            return true;
        };
        dispatch.addEventModule(&echo, Kavri::Ownership::HostOwns);
        dispatch.setBlobReader([this](const QString &url, std::size_t, WebEventDispatch::BlobDone done) {
            reads.emplace_back(url, std::move(done));
            return true;
        });
    }

    // Sends the notice and gives the blob text; the deferred answer, or the
    // reply when there was none.
    QString byBlob(const QString &text, quint64 &id)
    {
        const QString reply = dispatch.msgToQt(notice);
        if (!reply.startsWith(QLatin1String(R"({"deferred":)")))
            return reply;
        id = json::parse(reply.toStdString())["deferred"].get<quint64>();
        QSignalSpy answers(&dispatch, &WebEventDispatch::replyToWeb);
        std::vector<std::uint8_t> bytes = blobBytes(text);
        reads.back().second(&bytes, nullptr);
        return answers.isEmpty() ? QString() : answers.last().at(0).toString();
    }
};

} // namespace

class TestLargeRequest : public QObject
{
    Q_OBJECT

private slots:
    void sameEnvelopeAndAnswer_data();
    void sameEnvelopeAndAnswer();
    void deferredUnderTheNoticesNumber();
    void cancelledOrGoneBeforeTheRead();
    void guardedLikeTheChannel();
};

void TestLargeRequest::sameEnvelopeAndAnswer_data()
{
    QTest::addColumn<QString>("text");
    // As JSON.stringify writes them: escapes for quotes, backslashes and
    // control characters, everything else raw; a lone surrogate escaped.
    const auto request = [](const QString &data) {
        return QStringLiteral(R"({"module":"echo","event":"e","data":)") + data + QLatin1Char('}');
    };
    QTest::newRow("escapes") << request(QStringLiteral(R"("\"\\\/\b\f\n\r\t\u0000\u001f")"));
    QTest::newRow("two-byte") << request(QStringLiteral(u"\"caf\u00e9 \u00fc\u00df \u0444\""));
    QTest::newRow("three-byte and private use") << request(QStringLiteral(u"\"\u20ac \uE000\uE001 \uFFFD\""));
    QTest::newRow("four-byte") << request(QStringLiteral(u"\"\U0001F600 \U0010FFFF\""));
    QTest::newRow("lone high surrogate, escaped") << request(QStringLiteral(R"("a\ud800b")"));
    QTest::newRow("lone low surrogate, escaped") << request(QStringLiteral(R"("\udc00")"));
    QTest::newRow("escaped pair") << request(QStringLiteral(R"("\ud83d\ude00")"));
    QTest::newRow("nested and numbers")
        << request(QStringLiteral(R"({"a":[1,-2.5e3,true,null,{"b":"é"}],"big":12345678901234567890})"));
    QTest::newRow("further members") << QStringLiteral(R"({"module":"echo","event":"e","extra":[1],"data":2})");
    QTest::newRow("module that throws") << QStringLiteral(R"({"module":"echo","event":"throw","data":1})");
    QTest::newRow("unknown module") << QStringLiteral(R"({"module":"nobody","event":"e"})");
    QTest::newRow("no module") << QStringLiteral(R"({"event":"e"})");
    QTest::newRow("not JSON") << QStringLiteral(R"({"module":"echo",)");
    QTest::newRow("not an object") << QStringLiteral("[1,2]");
    QTest::newRow("text after a NUL") << QStringLiteral(u"{\"module\":\"echo\",\"event\":\"e\"}\u0000garbage");
    QTest::newRow("cancel") << QStringLiteral(R"({"cancel":99})");
}

void TestLargeRequest::sameEnvelopeAndAnswer()
{
    QFETCH(QString, text);
    Host channel, blob;
    const QString reply = channel.dispatch.msgToQt(text);
    quint64 id = 0;
    const QString answer = blob.byBlob(text, id);
    QVERIFY2(id != 0, qPrintable(answer));
    QCOMPARE(withoutNumber(answer, id), json::parse(reply.toStdString()));
    QCOMPARE(blob.seen, channel.seen);
    QCOMPARE(blob.dispatch.replies().openCount(), std::size_t(0));
}

void TestLargeRequest::deferredUnderTheNoticesNumber()
{
    Host host;
    quint64 id = 0;
    QCOMPARE(host.byBlob(QStringLiteral(R"({"module":"echo","event":"later","data":1})"), id), QString());
    QVERIFY(host.later && host.later->isWaiting());
    QSignalSpy answers(&host.dispatch, &WebEventDispatch::replyToWeb);
    host.later->answer(json("done"));
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers[0][0].toString(), QStringLiteral(R"({"data":"done","deferred":%1})").arg(id));
    // A request read from a blob cannot start another read under its number.
    const QString nested = host.byBlob(notice, id);
    QCOMPARE(nested, QStringLiteral(
        R"({"code":"bad-request","deferred":%1,"error":"bad request: a request read from a blob cannot ask for another blob"})")
                         .arg(id));
    QCOMPARE(host.reads.size(), std::size_t(2));
}

void TestLargeRequest::cancelledOrGoneBeforeTheRead()
{
    Host host;
    QSignalSpy answers(&host.dispatch, &WebEventDispatch::replyToWeb);
    QCOMPARE(host.dispatch.msgToQt(notice), QStringLiteral(R"({"deferred":1})"));
    QCOMPARE(host.dispatch.msgToQt(QStringLiteral(R"({"cancel":1})")), QStringLiteral(R"({"data":true})"));
    std::vector<std::uint8_t> bytes = blobBytes(QStringLiteral(R"({"module":"echo","event":"e"})"));
    host.reads.back().second(&bytes, nullptr);
    QCOMPARE(host.dispatch.msgToQt(notice), QStringLiteral(R"({"deferred":2})"));
    host.dispatch.documents().begin(QUrl(QStringLiteral("qrc:/next.html")), true);
    host.reads.back().second(&bytes, nullptr);
    QVERIFY(host.seen.empty());
    QVERIFY(answers.isEmpty());

    // The reader's failure is the answer.
    QCOMPARE(host.dispatch.msgToQt(notice), QStringLiteral(R"({"deferred":3})"));
    host.reads.back().second(nullptr, "upload too large");
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers[0][0].toString(), QStringLiteral(R"({"code":"bad-upload","deferred":3,"error":"upload too large"})"));
}

void TestLargeRequest::guardedLikeTheChannel()
{
    const QString notABlob = QStringLiteral(R"({"code":"bad-upload","error":"bad upload: not a blob of this page"})");
    {
        // Without a reader (no view) the page is told at once, and sends the text on the channel.
        WebEventDispatch dispatch(nullptr);
        QCOMPARE(dispatch.msgToQt(notice), notABlob);
        QCOMPARE(dispatch.msgToQt(QStringLiteral(R"({"kavriRequest":7})")), notABlob);
    }
    Host host;
    host.dispatch.setBlobReader([](const QString &, std::size_t, WebEventDispatch::BlobDone) { return false; });
    QCOMPARE(host.dispatch.msgToQt(notice), notABlob);
    QCOMPARE(host.dispatch.replies().openCount(), std::size_t(0));

    // A refused document gets what it gets for any request, and nothing is read.
    Host refused;
    refused.dispatch.documents().begin(QUrl(QStringLiteral("https://elsewhere.example/")), false);
    QCOMPARE(refused.dispatch.msgToQt(notice),
             QStringLiteral(R"({"code":"origin-not-allowed","error":"origin not allowed"})"));
    QVERIFY(refused.reads.empty());
}

QTEST_MAIN(TestLargeRequest)
#include "tst_largerequest.moc"
