// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Uploads in parts through the dispatcher: the bytes reach the request that
// names them, once; bad parts are refused without touching what is held;
// what is held is bounded and goes with the page.
#include "bridge/channelswap.h"
#include "bridge/webeventdispatch.h"

#include <kavri/eventmodule.h>

#include "kavritest.h"

namespace {

// Answers with what arrived as the request's upload, in base64.
class SinkModule : public EventModule
{
public:
    SinkModule() : EventModule("sink") {}
    int calls = 0;

    bool onMessage(const std::string &, json &parameter) override
    {
        ++calls;
        const json &upload = parameter["kavriUpload"];
        if (!upload.is_binary())
            return false;
        const auto &bytes = upload.get_binary();
        const QByteArray raw(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
        parameter["response"] = raw.toBase64().toStdString();
        return true;
    }
};

QString part(const char *base64, int id = 0)
{
    json upload = {{"bytes", base64}};
    if (id)
        upload["id"] = id;
    return QString::fromStdString(json{{"kavriUpload", upload}}.dump());
}

QString finish(int id)
{
    return QString::fromStdString(json{{"module", "sink"}, {"event", "store"}, {"kavriUpload", id}}.dump());
}

} // namespace

class TestUpload : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void partsReachTheRequestOnce();
    void badPartsChangeNothing_data();
    void badPartsChangeNothing();
    void heldBytesAreBounded();
    void uploadsGoWithThePage();

private:
    std::unique_ptr<WebEventDispatch> dispatch;
    std::unique_ptr<SinkModule> sink;
};

void TestUpload::init()
{
    dispatch = std::make_unique<WebEventDispatch>(nullptr);
    sink = std::make_unique<SinkModule>();
    dispatch->addEventModule(sink.get(), false);
}

void TestUpload::cleanup()
{
    dispatch.reset();
    sink.reset();
}

void TestUpload::partsReachTheRequestOnce()
{
    QCOMPARE(dispatch->msgToQt(part("AAEC")), QStringLiteral(R"({"kavriUpload":1})"));
    QCOMPARE(dispatch->msgToQt(part("", 1)), QStringLiteral(R"({"kavriUpload":1})"));
    QCOMPARE(dispatch->msgToQt(part("/w==", 1)), QStringLiteral(R"({"kavriUpload":1})"));
    // A second upload beside it keeps its own bytes.
    QCOMPARE(dispatch->msgToQt(part("Kg==")), QStringLiteral(R"({"kavriUpload":2})"));
    QCOMPARE(dispatch->msgToQtSwapped(Kavri::swapChannelText(finish(1))), QStringLiteral(R"({"data":"AAEC/w=="})"));
    QCOMPARE(dispatch->msgToQt(finish(1)), QStringLiteral(R"({"error":"unknown upload"})"));
    QCOMPARE(dispatch->msgToQt(part("AA==", 1)), QStringLiteral(R"({"error":"unknown upload"})"));
    QCOMPARE(dispatch->msgToQt(finish(2)), QStringLiteral(R"({"data":"Kg=="})"));
    QCOMPARE(sink->calls, 2);
}

void TestUpload::badPartsChangeNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reply");

    const QString bad = QStringLiteral(
        R"({"error":"bad upload: expected {\"bytes\":base64}, with the upload's \"id\" after the first part"})");
    QTest::newRow("not base64") << part("AA@=", 1) << R"({"error":"bad upload: the bytes are not base64"})";
    QTest::newRow("bytes missing") << R"({"kavriUpload":{"id":1}})" << bad;
    QTest::newRow("bytes a number") << R"({"kavriUpload":{"bytes":7}})" << bad;
    QTest::newRow("part not an object") << R"({"kavriUpload":"AAEC"})" << bad;
    QTest::newRow("unknown number") << part("AA==", 99) << R"({"error":"unknown upload"})";
    QTest::newRow("negative number") << R"({"kavriUpload":{"id":-1,"bytes":"AA=="}})" << R"({"error":"unknown upload"})";
    QTest::newRow("number as a string") << R"({"kavriUpload":{"id":"1","bytes":"AA=="}})" << R"({"error":"unknown upload"})";
    QTest::newRow("fraction") << R"({"kavriUpload":{"id":1.5,"bytes":"AA=="}})" << R"({"error":"unknown upload"})";
    QTest::newRow("request naming no upload")
        << R"({"module":"sink","event":"store","kavriUpload":2})" << R"({"error":"unknown upload"})";
    QTest::newRow("request naming it wrongly")
        << R"({"module":"sink","event":"store","kavriUpload":"1"})" << R"({"error":"unknown upload"})";
}

void TestUpload::badPartsChangeNothing()
{
    QFETCH(QString, text);
    QFETCH(QString, reply);
    QCOMPARE(dispatch->msgToQt(part("AAEC")), QStringLiteral(R"({"kavriUpload":1})"));
    QCOMPARE(dispatch->msgToQt(text), reply);
    QCOMPARE(sink->calls, 0);
    QCOMPARE(dispatch->msgToQt(finish(1)), QStringLiteral(R"({"data":"AAEC"})"));
}

void TestUpload::heldBytesAreBounded()
{
    dispatch->setUploadLimit(4);
    QCOMPARE(dispatch->msgToQt(part("AAEC")), QStringLiteral(R"({"kavriUpload":1})"));
    QCOMPARE(dispatch->msgToQt(part("AAE=")), QStringLiteral(R"({"error":"upload too large"})"));
    QCOMPARE(dispatch->msgToQt(part("AA==", 1)), QStringLiteral(R"({"kavriUpload":1})"));
    QCOMPARE(dispatch->msgToQt(part("AA==", 1)), QStringLiteral(R"({"error":"upload too large"})"));
    // A finished upload gives its room back.
    QCOMPARE(dispatch->msgToQt(finish(1)), QStringLiteral(R"({"data":"AAECAA=="})"));
    QCOMPARE(dispatch->msgToQt(part("AAECAw==")), QStringLiteral(R"({"kavriUpload":2})"));
    QCOMPARE(dispatch->msgToQt(finish(2)), QStringLiteral(R"({"data":"AAECAw=="})"));

    // Empty uploads take no bytes, yet their number is bounded too.
    for (int i = 0; i < 16; ++i)
        QCOMPARE(dispatch->msgToQt(part("")), QStringLiteral(R"({"kavriUpload":%1})").arg(3 + i));
    QCOMPARE(dispatch->msgToQt(part("")), QStringLiteral(R"({"error":"too many uploads"})"));
}

void TestUpload::uploadsGoWithThePage()
{
    dispatch->setUploadLimit(4);
    QCOMPARE(dispatch->msgToQt(part("AAECAw==")), QStringLiteral(R"({"kavriUpload":1})"));
    dispatch->forgetPage();
    QCOMPARE(dispatch->msgToQt(finish(1)), QStringLiteral(R"({"error":"unknown upload"})"));
    // Its room is free for the next page.
    QCOMPARE(dispatch->msgToQt(part("AAECAw==")), QStringLiteral(R"({"kavriUpload":2})"));
    QCOMPARE(sink->calls, 0);
}

KAVRI_TEST_MAIN(TestUpload)
#include "tst_upload.moc"
