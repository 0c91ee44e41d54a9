// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Who may read a large text from the bulk scheme: only a document of the
// origin it was made for, once, and not after its document has gone; a
// page that did not ask for the scheme gets the text on the channel.
#include "echomodule.h"
#include "bridge/webeventdispatch.h"
#include "bulk/bulkbodies.h"
#include "bulk/bulkrule.h"

#include <kavri/webengineview.h>

#include "kavritest.h"
#include "pagescript.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace {

constexpr int Timeout = 20000;

// Reads url from the page as the client does, synchronously: the status
// and text, or "failed".
QString read(QWebEnginePage *page, const QString &url)
{
    return KavriTest::runScript(page, QStringLiteral(R"js((() => {
        const request = new XMLHttpRequest();
        request.open('GET', '%1', false);
        try { request.send(); } catch (e) { return 'failed'; }
        return request.status + ' ' + request.responseText;
    })())js").arg(url), Timeout).toString();
}

QString bigRequest()
{
    return QString::fromStdString(
        json{{"module", "echo"}, {"event", "e"}, {"data", std::string(Kavri::BulkThresholdBytes, 'b')}}
            .dump());
}

QString bodyUrl(const QString &notice)
{
    return QString::fromStdString(json::parse(notice.toStdString()).value("kavriBulk", std::string()));
}

} // namespace

class TestBulkAccess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void onlyItsDocumentReadsABodyOnce();
    void aBodyGoesWithItsDocument();
    void pagesThatDidNotAskGetTheChannelForm();

private:
    bool loadPage();

    std::unique_ptr<WebEngineView> view;
    std::unique_ptr<QWebEnginePage> foreign;
    KavriTest::EchoModule echo;
    WebEventDispatch *dispatch = nullptr;
};

bool TestBulkAccess::loadPage()
{
    return QTest::qWaitFor([&] {
        return KavriTest::runScript(view->page(), QStringLiteral("window.connected === true"), Timeout).toBool();
    }, Timeout);
}

void TestBulkAccess::initTestCase()
{
    view = std::make_unique<WebEngineView>(QUrl(QStringLiteral("qrc:///bulkaccess/page.html")));
    view->addEventModule(&echo, Kavri::Ownership::HostOwns);
    view->resize(400, 300);
    view->show();
    dispatch = view->findChild<WebEventDispatch *>();
    QVERIFY(dispatch);
    QVERIFY(loadPage());

    // Another origin in the same profile, which serves the same scheme.
    foreign = std::make_unique<QWebEnginePage>(view->page()->profile());
    QSignalSpy loaded(foreign.get(), &QWebEnginePage::loadFinished);
    foreign->setHtml(QStringLiteral("<html><body>elsewhere</body></html>"), QUrl(QStringLiteral("https://b.example/")));
    QVERIFY(loaded.wait(Timeout));
}

void TestBulkAccess::cleanupTestCase()
{
    foreign.reset();
    view.reset();
}

void TestBulkAccess::onlyItsDocumentReadsABodyOnce()
{
    const QString notice = dispatch->msgToQt(bigRequest());
    const QString url = bodyUrl(notice);
    QVERIFY2(url.startsWith(QLatin1String("kavri-bulk:")), qPrintable(notice.left(100)));
    // 128 bits: 32 hexadecimal digits.
    QCOMPARE(url.size(), int(sizeof "kavri-bulk:") - 1 + 32);

    QCOMPARE(read(foreign.get(), url), QStringLiteral("failed"));
    const QString expected = QString::fromStdString(
        json{{"data", std::string(Kavri::BulkThresholdBytes, 'b')}}.dump());
    QCOMPARE(read(view->page(), url), QStringLiteral("200 ") + expected);
    QCOMPARE(read(view->page(), url), QStringLiteral("failed"));
    QCOMPARE(Kavri::BulkBodies::instance().heldBytes(), std::size_t(0));
}

void TestBulkAccess::aBodyGoesWithItsDocument()
{
    const QString url = bodyUrl(dispatch->msgToQt(bigRequest()));
    QVERIFY(url.startsWith(QLatin1String("kavri-bulk:")));
    QVERIFY(Kavri::BulkBodies::instance().heldBytes() > 0);
    // The same page again: a new document of the same origin.
    view->page()->triggerAction(QWebEnginePage::Reload);
    QTRY_COMPARE_WITH_TIMEOUT(Kavri::BulkBodies::instance().heldBytes(), std::size_t(0), Timeout);
    QVERIFY(loadPage());
    QCOMPARE(read(view->page(), url), QStringLiteral("failed"));
}

void TestBulkAccess::pagesThatDidNotAskGetTheChannelForm()
{
    WebEventDispatch raw(nullptr);
    raw.addEventModule(&echo, Kavri::Ownership::HostOwns);
    int kept = 0;
    raw.setBulkOutlet([&](std::string &&) { return QStringLiteral("%1").arg(++kept); }, [] {});
    const QString plain = QString::fromStdString(
        json{{"data", std::string(Kavri::BulkThresholdBytes, 'b')}}.dump());
    QCOMPARE(raw.msgToQt(bigRequest()), plain);
    QVERIFY(raw.acceptBulk());
    QCOMPARE(raw.msgToQt(bigRequest()), QStringLiteral(R"({"kavriBulk":"kavri-bulk:1"})"));
    // Below the threshold, and after the page has gone, the text itself.
    QCOMPARE(raw.msgToQt(QStringLiteral(R"({"module":"echo","data":"s"})")), QStringLiteral(R"({"data":"s"})"));
    raw.documents().begin(QUrl(), true);
    QCOMPARE(raw.msgToQt(bigRequest()), plain);
    QCOMPARE(kept, 1);
}

KAVRI_TEST_MAIN(TestBulkAccess)
#include "tst_bulkaccess.moc"
