// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// A host's own QWebEnginePage, or a page on its own profile, keeps the bridge.

#include <kavri/webengineview.h>

#include "echomodule.h"
#include "kavritest.h"
#include "pagescript.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <memory>

namespace {

// Checks that a page supplied by the host, in one of three ways, gets a working bridge and still
// decides about navigations itself. The test loads the page, makes a request from its script,
// clicks a link that the page refuses, then makes another request from the same document.
// Asynchronous script results reach the test through a property of window, which run polls.
constexpr int Timeout = 30000;
const QUrl PageUrl(QStringLiteral("qrc:///kavritest/hostpage.html"));

// What a host derives its page for: turning navigations away, reading the console.
class HostPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

    // Each refusal adds an entry, so a repeated attempt would break the comparison with a single
    // address.
    QList<QUrl> refused;
    QStringList console;

protected:
    // The .invalid domain is reserved, so the link could not reach a real server even if it were
    // followed.
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (url.host() == QLatin1String("blocked.invalid")) {
            refused << url;
            return false;
        }
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int,
                                  const QString &) override
    {
        console << message;
    }
};

// Runs body as an async function; its result as JSON text, or "timed out".
QString run(QWebEnginePage *page, const QString &body)
{
    // A new slot for each call keeps the late result of a run that timed out from being taken for
    // the next one's.
    static int runs = 0;
    const QString slot = QStringLiteral("__run%1").arg(++runs);
    // The promise settles after this script has returned, so its outcome is left on window for the
    // loop below.
    KavriTest::runScript(page, QStringLiteral(
        "(async () => { %1 })().then((v) => { window.%2 = JSON.stringify(v); },"
        " (e) => { window.%2 = 'error: ' + e.message; });").arg(body, slot), Timeout);
    QString outcome;
    (void)QTest::qWaitFor([&] {
        outcome = KavriTest::runScript(page, QStringLiteral("window.%1").arg(slot), Timeout).toString();
        // An unset slot reads as an empty string. A body must therefore return something JSON can
        // express: undefined would end as "timed out".
        return !outcome.isEmpty();
    }, Timeout);
    return outcome.isEmpty() ? QStringLiteral("timed out") : outcome;
}

} // namespace

class TestHostPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void navigationTurnedAwayBridgeStays_data();
    void navigationTurnedAwayBridgeStays();
};

void TestHostPage::navigationTurnedAwayBridgeStays_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("page given to the constructor") << "constructor";
    QTest::newRow("page on a profile of its own") << "profile";
    QTest::newRow("page set after construction") << "setPage";
}

void TestHostPage::navigationTurnedAwayBridgeStays()
{
    QFETCH(QString, how);

    // Declared before view so that it is destroyed after it, also when a failed check returns
    // early. A page must not outlive its profile.
    std::unique_ptr<QWebEngineProfile> profile;
    std::unique_ptr<WebEngineView> view;
    HostPage *page = nullptr;
    if (how == QLatin1String("constructor")) {
        page = new HostPage;
        view = std::make_unique<WebEngineView>(page, PageUrl);
        // The page was made without a parent; the view has adopted it and will delete it.
        QCOMPARE(page->parent(), view.get());
    } else if (how == QLatin1String("profile")) {
        // Off the record: nothing of the test stays on disk.
        profile = std::make_unique<QWebEngineProfile>();
        page = new HostPage(profile.get());
        view = std::make_unique<WebEngineView>(page, PageUrl);
    } else {
        view = std::make_unique<WebEngineView>(PageUrl);
        page = new HostPage(view.get());
        view->setPage(page);
        // The address given to the view went to its first page, so the new one needs a load of its
        // own.
        page->load(PageUrl);
    }
    QCOMPARE(view->page(), page);
    view->addEventModule(new KavriTest::EchoModule);

    // Made before the event loop runs again, so the end of the load already begun is not missed.
    QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
    view->resize(400, 300);
    view->show();
    QVERIFY(loaded.wait(Timeout));
    QVERIFY(loaded.last().first().toBool());
    QCOMPARE(run(page, QStringLiteral("await kavri.ready; return kavri.request('echo', 'x', 1);")),
             QStringLiteral("1"));

    const QVariant document = KavriTest::runScript(page, QStringLiteral("window.documentId"), Timeout);
    KavriTest::runScript(page, QStringLiteral("document.getElementById('away').click()"), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(page->refused, QList<QUrl>({QUrl(QStringLiteral("https://blocked.invalid/elsewhere"))}),
                              Timeout);

    // Still the same document, and still answered.
    QCOMPARE(KavriTest::runScript(page, QStringLiteral("window.documentId"), Timeout), document);
    QCOMPARE(run(page, QStringLiteral("return kavri.request('echo', 'x', {n: 2});")), QStringLiteral("{\"n\":2}"));
    QVERIFY2(page->console.contains(QStringLiteral("hostpage loaded")), qPrintable(page->console.join(QLatin1Char('\n'))));

    // The page goes before its profile.
    view.reset();
}

KAVRI_TEST_MAIN(TestHostPage)
#include "tst_hostpage.moc"
