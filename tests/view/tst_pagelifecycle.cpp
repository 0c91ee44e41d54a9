// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The page's lifecycle as the host sees it: a client connecting, the page
// going on a reload, and a renderer killed in the middle of requests and
// pushes, after which the next load has the bridge and the same modules.
#include <kavri/webengineview.h>

#include "bridge/webeventdispatch.h"
#include "echomodule.h"
#include "kavritest.h"
#include "pagescript.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QWebEnginePage>

#include <csignal>
#include <memory>

#include <sys/types.h>
#include <signal.h>

namespace {

constexpr int Timeout = 30000;

// Answers on the next turn of the event loop.
class LaterModule : public EventModule
{
public:
    LaterModule() : EventModule("later") {}
    bool onMessage(const std::string &, json &envelope) override
    {
        auto reply = std::make_shared<DeferredReply>(DeferredReply::take(envelope));
        QTimer::singleShot(0, this, [reply, data = envelope["data"]] { reply->answer(data); });
        return true;
    }
};

} // namespace

class TestPageLifecycle : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void connectedAndGoneAcrossAReload();
    void rendererKilledInAFloodThenReloaded();
    void rendererDiesAgainBeforeTheReloadCommits();
    void receiverMayDeleteTheView_data();
    void receiverMayDeleteTheView();

private:
    QVariant js(const QString &code) { return KavriTest::runScript(view->page(), code, Timeout); }
    int pageNumber(const char *member) { return js(QStringLiteral("seen.%1").arg(QLatin1String(member))).toInt(); }

    std::unique_ptr<WebEngineView> view;
    QPointer<EventModule> echo;
    EventModule *clock = nullptr;
    QStringList events;
    int connections = 0;
};

void TestPageLifecycle::init()
{
    view = std::make_unique<WebEngineView>(QUrl(QStringLiteral("qrc:///kavritest/lifecyclepage.html")));
    echo = new KavriTest::EchoModule;
    view->addEventModule(echo);
    view->addEventModule(new LaterModule);
    clock = new EventModule("clock");
    view->addEventModule(clock);
    events.clear();
    connections = 0;
    // The host sends its first state as soon as the client is there.
    connect(view.get(), &WebEngineView::pageConnected, this, [this] {
        events << QStringLiteral("connected");
        clock->send("state", ++connections);
    });
    connect(view.get(), &WebEngineView::pageGone, this, [this](bool crashed) {
        events << (crashed ? QStringLiteral("crashed") : QStringLiteral("gone"));
    });
    view->resize(400, 300);
    view->show();
}

void TestPageLifecycle::cleanup()
{
    view.reset();
}

void TestPageLifecycle::connectedAndGoneAcrossAReload()
{
    QTRY_COMPARE_WITH_TIMEOUT(connections, 1, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(pageNumber("firstState"), 1, Timeout);

    view->reload();
    QTRY_COMPARE_WITH_TIMEOUT(connections, 2, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(pageNumber("firstState"), 2, Timeout);
    QCOMPARE(events, (QStringList{QStringLiteral("connected"), QStringLiteral("gone"), QStringLiteral("connected")}));

    // Within the document nothing goes.
    js(QStringLiteral("location.hash = '#elsewhere'; history.pushState({}, '', '#pushed'); true"));
    QTest::qWait(300);
    QCOMPARE(events.size(), 3);
}

void TestPageLifecycle::rendererKilledInAFloodThenReloaded()
{
    QTRY_COMPARE_WITH_TIMEOUT(connections, 1, Timeout);
    auto *dispatch = view->findChild<WebEventDispatch *>();
    QVERIFY(dispatch);
    QSignalSpy pushes(dispatch, &WebEventDispatch::signalToWeb);
    QSignalSpy gone(view.get(), &WebEngineView::pageGone);

    // 200 pushes of 10 KB a second and a page that keeps asking.
    const std::string text(10 * 1024, 'x');
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { clock->send("tick", text); });
    ticker.start(5);
    js(QStringLiteral("flood(); true"));
    QTRY_VERIFY_WITH_TIMEOUT(pageNumber("answered") > 200 && pageNumber("pushes") > 20, Timeout);

    // A host with its own reload, as this test is.
    view->setCrashRecoveryEnabled(false);
    const qint64 pid = view->page()->renderProcessPid();
    QVERIFY(pid > 0);
    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    QVERIFY(gone.wait(Timeout));
    QCOMPARE(gone.at(0).at(0).toBool(), true);

    // No page: the pushes go nowhere, not into Qt's queue.
    QTest::qWait(100);
    const int pushedWhileDead = pushes.size();
    QTest::qWait(300);
    QCOMPARE(pushes.size(), pushedWhileDead);

    view->reload();
    QTRY_COMPARE_WITH_TIMEOUT(connections, 2, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(pageNumber("firstState"), 2, Timeout);
    js(QStringLiteral("flood(); true"));
    QTRY_VERIFY_WITH_TIMEOUT(pageNumber("answered") > 200 && pageNumber("pushes") > 20, Timeout);
    ticker.stop();
    QCOMPARE(pageNumber("wrong"), 0);
    // The very modules from before the crash answered.
    QVERIFY(echo);
    QCOMPARE(events, (QStringList{QStringLiteral("connected"), QStringLiteral("crashed"), QStringLiteral("connected")}));
}

void TestPageLifecycle::rendererDiesAgainBeforeTheReloadCommits()
{
    QTRY_COMPARE_WITH_TIMEOUT(connections, 1, Timeout);
    QSignalSpy gone(view.get(), &WebEngineView::pageGone);
    const qint64 first = view->page()->renderProcessPid();
    QVERIFY(first > 0);
    // The view's own recovery reloads; that reload's renderer dies as soon
    // as it is there, before anything commits.
    qint64 second = 0;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        const qint64 pid = view->page()->renderProcessPid();
        if (pid > 0 && pid != first && second == 0) {
            second = pid;
            ::kill(pid_t(pid), SIGKILL);
        }
    });
    connect(view->page(), &QWebEnginePage::loadStarted, &watch, [&watch] { watch.start(1); });
    QCOMPARE(::kill(pid_t(first), SIGKILL), 0);
    QTRY_VERIFY_WITH_TIMEOUT(second != 0, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(gone.size(), 2, Timeout);
    watch.stop();
    // Told like the first, and recovered like it.
    QCOMPARE(gone.at(1).at(0).toBool(), true);
    QTRY_COMPARE_WITH_TIMEOUT(connections, 2, Timeout);
    QCOMPARE(events, (QStringList{QStringLiteral("connected"), QStringLiteral("crashed"), QStringLiteral("crashed"),
                                  QStringLiteral("connected")}));
}

void TestPageLifecycle::receiverMayDeleteTheView_data()
{
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QString>("cause");
    QTest::newRow("pageGone, renderer killed") << "gone" << "kill";
    QTest::newRow("pageGone, reloaded") << "gone" << "reload";
    QTest::newRow("pageConnected") << "connected" << "";
}

void TestPageLifecycle::receiverMayDeleteTheView()
{
    QFETCH(QString, signal);
    QFETCH(QString, cause);
    QTRY_COMPARE_WITH_TIMEOUT(connections, 1, Timeout);
    // Deleting the view is the natural answer to a crash; it must not crash us.
    QPointer<WebEngineView> watched = view.get();
    auto remove = [this] { view.reset(); };
    if (signal == QLatin1String("gone"))
        connect(view.get(), &WebEngineView::pageGone, this, remove);
    else
        connect(view.get(), &WebEngineView::pageConnected, this, remove);
    if (cause == QLatin1String("kill")) {
        const qint64 pid = view->page()->renderProcessPid();
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    } else {
        view->reload();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!watched, Timeout);
    // Whatever Qt still had to deliver for the page finds nothing.
    QTest::qWait(300);
}

KAVRI_TEST_MAIN(TestPageLifecycle)
#include "tst_pagelifecycle.moc"
