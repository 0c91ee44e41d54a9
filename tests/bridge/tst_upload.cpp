// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Uploads in parts through the dispatcher: the bytes reach the request that
// names them, once; bad parts are refused without touching what is held;
// what is held is bounded and goes with the page.
#include "bridge/channelswap.h"
#include "bridge/webeventdispatch.h"
#include "bulk/blobrule.h"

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
        // Counted before the type check below, so a request that reaches the module without bytes
        // still shows in the count. Tests that expect a refusal by the dispatcher rely on that.
        ++calls;
        const json &upload = parameter["kavriUpload"];
        // The dispatcher must have put the held bytes in place of the upload's number. Had it
        // passed the number on, this declines and the reply becomes an error instead of data.
        if (!upload.is_binary())
            return false;
        const auto &bytes = upload.get_binary();
        // The length is passed along, so zero bytes inside the upload are kept: 00 01 02 arrives
        // as three bytes, not none.
        const QByteArray raw(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
        parameter["response"] = raw.toBase64().toStdString();
        return true;
    }
};

// The text of one part. An id of 0 stands for a first part and leaves the member out, which asks
// the dispatcher for a new number.
QString part(const char *base64, int id = 0)
{
    json upload = {{"bytes", base64}};
    if (id)
        upload["id"] = id;
    return QString::fromStdString(json{{"kavriUpload", upload}}.dump());
}

// The request that uses an upload. Here kavriUpload is a bare number beside a module name, while a
// part carries an object and no module.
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
    void onlyThePagesOwnBlobs_data();
    void onlyThePagesOwnBlobs();
    void blobsAreReadLater();

private:
    std::unique_ptr<WebEventDispatch> dispatch;
    std::unique_ptr<SinkModule> sink;
};

// Qt Test runs this before each test and each data row, so every one starts with no uploads held
// and the numbering back at 1.
void TestUpload::init()
{
    dispatch = std::make_unique<WebEventDispatch>(nullptr);
    sink = std::make_unique<SinkModule>();
    dispatch->addEventModule(sink.get(), Kavri::Ownership::HostOwns);
}

void TestUpload::cleanup()
{
    // The dispatcher goes before the module it was given as HostOwns, so it does not outlive the
    // pointer it routes to.
    dispatch.reset();
    sink.reset();
}

void TestUpload::partsReachTheRequestOnce()
{
    // AAEC is the bytes 00 01 02. The part has no id, so the reply hands out the first number.
    QCOMPARE(dispatch->msgToQt(part("AAEC")), QStringLiteral(R"({"kavriUpload":1})"));
    // An empty part in the middle is accepted, adds nothing and does not end the upload.
    QCOMPARE(dispatch->msgToQt(part("", 1)), QStringLiteral(R"({"kavriUpload":1})"));
    // The part is the single byte FF. Appended as bytes it gives 00 01 02 FF, which encodes to
    // AAEC/w== below; each part is decoded on its own, padding included.
    QCOMPARE(dispatch->msgToQt(part("/w==", 1)), QStringLiteral(R"({"kavriUpload":1})"));
    // A second upload beside it keeps its own bytes.
    QCOMPARE(dispatch->msgToQt(part("Kg==")), QStringLiteral(R"({"kavriUpload":2})"));
    // The request may come by the swapped entry point although its parts came by the plain one:
    // both share the same held uploads.
    QCOMPARE(dispatch->msgToQtSwapped(Kavri::swapChannelText(finish(1))), QStringLiteral(R"({"data":"AAEC/w=="})"));
    // The first request consumed number 1, so naming it again is refused. The refusal names event
    // and module because this text had them; the next one, a part, has neither.
    QCOMPARE(dispatch->msgToQt(finish(1)), QStringLiteral(R"({"code":"bad-upload","error":"unknown upload","event":"store","module":"sink"})"));
    QCOMPARE(dispatch->msgToQt(part("AA==", 1)), QStringLiteral(R"({"code":"bad-upload","error":"unknown upload"})"));
    QCOMPARE(dispatch->msgToQt(finish(2)), QStringLiteral(R"({"data":"Kg=="})"));
    // Just the two requests that found their upload got to the module; the refused one was stopped
    // before it.
    QCOMPARE(sink->calls, 2);
}

void TestUpload::badPartsChangeNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reply");

    const QString bad = QStringLiteral(
        R"({"code":"bad-upload","error":"bad upload: expected {\"bytes\":base64}, with the upload's \"id\" after the first part"})");
    // The id is that of the upload already held, so the character outside the base64 alphabet is
    // the one reason to refuse.
    QTest::newRow("not base64") << part("AA@=", 1) << R"({"code":"bad-upload","error":"bad upload: the bytes are not base64"})";
    QTest::newRow("bytes missing") << R"({"kavriUpload":{"id":1}})" << bad;
    QTest::newRow("bytes a number") << R"({"kavriUpload":{"bytes":7}})" << bad;
    QTest::newRow("part not an object") << R"({"kavriUpload":"AAEC"})" << bad;
    QTest::newRow("unknown number") << part("AA==", 99) << R"({"code":"bad-upload","error":"unknown upload"})";
    QTest::newRow("negative number") << R"({"kavriUpload":{"id":-1,"bytes":"AA=="}})" << R"({"code":"bad-upload","error":"unknown upload"})";
    // Upload 1 is held in this row, yet its number as a string does not find it; nor is 1.5 below
    // rounded to it.
    QTest::newRow("number as a string") << R"({"kavriUpload":{"id":"1","bytes":"AA=="}})" << R"({"code":"bad-upload","error":"unknown upload"})";
    QTest::newRow("fraction") << R"({"kavriUpload":{"id":1.5,"bytes":"AA=="}})" << R"({"code":"bad-upload","error":"unknown upload"})";
    QTest::newRow("request naming no upload")
        << R"({"module":"sink","event":"store","kavriUpload":2})" << R"({"code":"bad-upload","error":"unknown upload","event":"store","module":"sink"})";
    QTest::newRow("request naming it wrongly")
        << R"({"module":"sink","event":"store","kavriUpload":"1"})" << R"({"code":"bad-upload","error":"unknown upload","event":"store","module":"sink"})";
}

// Each row's text is sent between a good part and the request that uses it. The final AAEC shows
// that the refusal neither added to the upload, dropped it nor used it up.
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
    // These are two bytes for a new upload: 3 held plus 2 is 5, over the limit of 4. The limit
    // therefore counts all uploads together, not each by itself.
    QCOMPARE(dispatch->msgToQt(part("AAE=")), QStringLiteral(R"({"code":"bad-upload","error":"upload too large"})"));
    // One byte more makes exactly 4, which is still allowed; the next one is refused and leaves
    // the four in place.
    QCOMPARE(dispatch->msgToQt(part("AA==", 1)), QStringLiteral(R"({"kavriUpload":1})"));
    QCOMPARE(dispatch->msgToQt(part("AA==", 1)), QStringLiteral(R"({"code":"bad-upload","error":"upload too large"})"));
    // A finished upload gives its room back.
    QCOMPARE(dispatch->msgToQt(finish(1)), QStringLiteral(R"({"data":"AAECAA=="})"));
    // Four bytes fit again. The number is 2, so the upload refused above did not use one up.
    QCOMPARE(dispatch->msgToQt(part("AAECAw==")), QStringLiteral(R"({"kavriUpload":2})"));
    QCOMPARE(dispatch->msgToQt(finish(2)), QStringLiteral(R"({"data":"AAECAw=="})"));

    // Empty uploads take no bytes, yet their number is bounded too.
    for (int i = 0; i < 16; ++i)
        QCOMPARE(dispatch->msgToQt(part("")), QStringLiteral(R"({"kavriUpload":%1})").arg(3 + i));
    // The loop opened sixteen uploads, numbered 3 to 18, and none was finished. The seventeenth is
    // refused although the byte limit is untouched.
    QCOMPARE(dispatch->msgToQt(part("")), QStringLiteral(R"({"code":"bad-upload","error":"too many uploads"})"));
}

void TestUpload::uploadsGoWithThePage()
{
    dispatch->setUploadLimit(4);
    QCOMPARE(dispatch->msgToQt(part("AAECAw==")), QStringLiteral(R"({"kavriUpload":1})"));
    // Beginning a new document drops what the last one had uploaded. The numbering goes on at 2
    // below, so a number from the old page cannot name an upload of the new one.
    dispatch->documents().begin(QUrl(), true);
    QCOMPARE(dispatch->msgToQt(finish(1)), QStringLiteral(R"({"code":"bad-upload","error":"unknown upload","event":"store","module":"sink"})"));
    // Its room is free for the next page.
    QCOMPARE(dispatch->msgToQt(part("AAECAw==")), QStringLiteral(R"({"kavriUpload":2})"));
    QCOMPARE(sink->calls, 0);
}

void TestUpload::onlyThePagesOwnBlobs_data()
{
    QTest::addColumn<QString>("blob");
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("own");

    const QString uuid = QStringLiteral("/0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    QTest::newRow("https") << "blob:https://app.example" + uuid << "https://app.example/index.html" << true;
    // A qrc origin is written without slashes in the blob address, while the page's own address
    // has three.
    QTest::newRow("qrc") << "blob:qrc:" + uuid << "qrc:///kavritest/page.html" << true;
    QTest::newRow("port kept") << "blob:http://localhost:8080" + uuid << "http://localhost:8080/a/b" << true;
    QTest::newRow("another host") << "blob:https://evil.example" + uuid << "https://app.example/" << false;
    QTest::newRow("another port") << "blob:http://localhost:8081" + uuid << "http://localhost:8080/" << false;
    QTest::newRow("another scheme") << "blob:http://app.example" + uuid << "https://app.example/" << false;
    // A page with an opaque origin gets blob addresses that begin with null. That names no
    // particular page, so none is accepted as its own.
    QTest::newRow("opaque origin") << "blob:null" + uuid << "file:///home/a/page.html" << false;
    QTest::newRow("a file, not a blob") << QStringLiteral("file:///etc/passwd") << "file:///etc/page.html" << false;
    QTest::newRow("an address of the origin itself")
        << QStringLiteral("https://app.example/secret") << "https://app.example/" << false;
    // Between the origin and the blob's name there may be nothing but one slash; here a further
    // path segment stands before the name.
    QTest::newRow("a path below the origin") << "blob:https://app.example/a" + uuid << "https://app.example/" << false;
    QTest::newRow("user info") << "blob:https://u@app.example" + uuid << "https://app.example/" << false;
    QTest::newRow("query") << "blob:https://app.example" + uuid + "?x" << "https://app.example/" << false;
    QTest::newRow("no name") << QStringLiteral("blob:https://app.example/") << "https://app.example/" << false;
    QTest::newRow("no document") << "blob:https://app.example" + uuid << QString() << false;
}

void TestUpload::onlyThePagesOwnBlobs()
{
    QFETCH(QString, blob);
    QFETCH(QString, document);
    QFETCH(bool, own);
    QCOMPARE(Kavri::isOwnBlob(QUrl(blob), QUrl(document)), own);
}

void TestUpload::blobsAreReadLater()
{
    const QString blob = QStringLiteral(R"({"kavriUpload":{"blob":"blob:qrc:/b"}})");
    // The same refusal covers three cases below: no reader set, a reader that returns false, and a
    // blob member that is not a string.
    QString refusal = QStringLiteral(R"({"code":"bad-upload","error":"bad upload: not a blob of this page"})");
    // Without a reader, as without a view, the page is told at once.
    QCOMPARE(dispatch->msgToQt(blob), refusal);

    std::vector<std::pair<QString, WebEventDispatch::BlobDone>> reads;
    std::size_t room = 0;
    bool accept = false;
    dispatch->setBlobReader([&](const QString &url, std::size_t limit, WebEventDispatch::BlobDone done) {
        room = limit;
        if (!accept)
            return false;
        // The callback is kept instead of called, so the test decides when each read ends and in
        // what order.
        reads.emplace_back(url, std::move(done));
        return true;
    });
    QCOMPARE(dispatch->msgToQt(blob), refusal);
    QCOMPARE(dispatch->msgToQt(QStringLiteral(R"({"kavriUpload":{"blob":7}})")), refusal);
    QVERIFY(reads.empty());

    accept = true;
    QSignalSpy answers(dispatch.get(), &WebEventDispatch::replyToWeb);
    // A refused read may have used a number: what counts is that each is new.
    const QString first = dispatch->msgToQt(blob);
    QVERIFY2(first.startsWith(QLatin1String(R"({"deferred":)")), qPrintable(first));
    // The prefix before the number is 12 characters long and one brace follows it, so 13 are taken
    // off: a reply of 14 characters leaves one digit.
    const int n = first.mid(12, first.size() - 13).toInt();
    QCOMPARE(dispatch->msgToQt(blob), QStringLiteral(R"({"deferred":%1})").arg(n + 1));
    QCOMPARE(dispatch->msgToQt(blob), QStringLiteral(R"({"deferred":%1})").arg(n + 2));
    QCOMPARE(reads.size(), std::size_t(3));
    QCOMPARE(reads[0].first, QStringLiteral("blob:qrc:/b"));
    // This is the limit passed with the third read. Two others were still running, so an
    // unfinished read reserves no room.
    QCOMPARE(room, Kavri::UploadStore::DefaultLimit);
    QVERIFY(answers.isEmpty());

    std::vector<std::uint8_t> bytes = {0, 1, 2};
    // The second read ends first. Its answer carries its own deferred number, n + 1, and the
    // upload number is given out now, not when the read began.
    reads[1].second(&bytes, nullptr);
    // Null bytes with a text mean that the read failed; the text becomes the error in the answer.
    reads[0].second(nullptr, "upload too large");
    QCOMPARE(answers.size(), 2);
    QCOMPARE(answers[0][0].toString(), QStringLiteral(R"({"deferred":%1,"kavriUpload":1})").arg(n + 1));
    QCOMPARE(answers[1][0].toString(), QStringLiteral(R"({"code":"bad-upload","deferred":%1,"error":"upload too large"})").arg(n));
    QCOMPARE(dispatch->msgToQt(finish(1)), QStringLiteral(R"({"data":"AAEC"})"));

    // A read that ends after its page has gone leaves nothing behind.
    dispatch->documents().begin(QUrl(), true);
    std::vector<std::uint8_t> late = {9};
    reads[2].second(&late, nullptr);
    QCOMPARE(answers.size(), 2);
    // The number is 2, right after the one upload that was stored, so the late read was given
    // none.
    QCOMPARE(dispatch->msgToQt(part("")), QStringLiteral(R"({"kavriUpload":2})"));
    QCOMPARE(dispatch->msgToQt(finish(2)), QStringLiteral(R"({"data":""})"));
}

KAVRI_TEST_MAIN(TestUpload)
#include "tst_upload.moc"
