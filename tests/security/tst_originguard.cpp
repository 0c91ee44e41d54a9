// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Pages from two origins on 127.0.0.1 (and qrc: and file: ones) try to reach
// a module's secret, the system events and the pushes after the view's own
// page has navigated them in. Every document reports what it got through its
// title or to its parent frame, never through the bridge.
#include <kavri/eventmodule.h>
#include <kavri/webengineview.h>

#include "kavritest.h"
#include "pagescript.h"
#include "pageserver.h"
#include "pagewait.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QWebEnginePage>

namespace {

using KavriTest::PageServer;
using KavriTest::PageTimeout;
using KavriTest::waitUntil;

const QString Refused = QStringLiteral("{\"code\":\"origin-not-allowed\",\"error\":\"origin not allowed\"}");
const QString Secret = QStringLiteral("{\"data\":\"s3cret\"}");

class SecretModule : public EventModule
{
public:
    SecretModule() : EventModule("secret") {}

    bool onMessage(const std::string &, json &parameter) override
    {
        callers << QString::fromStdString(parameter["data"].is_string() ? parameter["data"].get<std::string>() : "");
        parameter["response"] = "s3cret";
        return true;
    }

    QStringList callers;
};

QByteArray resource(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A probing document whose scripts load relative to it.
QByteArray probePage(const char *role, const QByteArray &extra = QByteArray())
{
    return "<!DOCTYPE html><title>loading</title><script>var ROLE = '" + QByteArray(role)
         + "';</script><script src=\"qwebchannel.js\"></script><script src=\"probe.js\"></script>" + extra;
}

QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

class SystemEventLog : public QObject
{
    Q_OBJECT
public:
    QStringList events;

public Q_SLOTS:
    bool onMessage(const std::string &eventName, json &)
    {
        events << QString::fromStdString(eventName);
        return true;
    }
};

class TestOriginGuard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void attack_data();
    void attack();
    void framesStayCutOff();
    void pushesNeverReachARefusedDocument_data();
    void pushesNeverReachARefusedDocument();
    void restrictedNavigationTurnsBack_data();
    void restrictedNavigationTurnsBack();

private:
    void open(const QUrl &url, QWebEnginePage *page = nullptr);
    QJsonObject waitForReport(const QString &role);
    QUrl at(PageServer &server, const char *path) const { return server.url(QString::fromLatin1(path)); }

    PageServer home;
    PageServer other;
    QTemporaryDir files;
    QUrl fileHome;
    QUrl fileOutside;
    std::unique_ptr<WebEngineView> view;
    SecretModule *secret = nullptr;
    SystemEventLog systemEvents;
    QTimer pushes;
};

void TestOriginGuard::initTestCase()
{
    QVERIFY(home.isListening());
    QVERIFY(other.isListening());
    QVERIFY(files.isValid());
    const QByteArray channel = resource(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    const QByteArray probe = resource(QStringLiteral(":/originguard/probe.js"));
    QVERIFY(!channel.isEmpty() && !probe.isEmpty());

    for (PageServer *server : {&home, &other}) {
        server->page(QStringLiteral("/qwebchannel.js"), channel, "text/javascript");
        server->page(QStringLiteral("/probe.js"), probe, "text/javascript");
    }
    home.page(QStringLiteral("/home"), probePage("home"));
    other.page(QStringLiteral("/attacker"), probePage("attacker"));
    home.redirect(QStringLiteral("/redirect"), at(other, "/attacker"));
    // A cross-origin frame over the whole page whose link targets the top.
    home.page(QStringLiteral("/framed"),
              probePage("home", "<iframe src=\"" + at(other, "/toplink").toEncoded()
                                    + "\" style=\"position:fixed;left:0;top:0;width:100%;height:100%;border:0\">"
                                      "</iframe><script>addEventListener('message', e => {"
                                      " if (e.data === 'ready') window.linkReady = true; });</script>"));
    other.page(QStringLiteral("/toplink"),
               "<!DOCTYPE html><a href=\"" + at(other, "/attacker").toEncoded()
                   + "\" target=\"_top\" style=\"display:block;width:100%;height:100vh\">go</a>"
                     "<script>parent.postMessage('ready', '*');</script>");
    other.page(QStringLiteral("/frameprobe"), probePage("frame-cross"));
    home.page(QStringLiteral("/frameprobe"), probePage("frame-sandboxed"));
    // Frames report to this page, which puts all of them in its title.
    const QByteArray dataFrame = "data:text/html,<script>var ROLE='frame-data';</script><script src='"
                               + at(other, "/qwebchannel.js").toEncoded() + "'></script><script src='"
                               + at(other, "/probe.js").toEncoded() + "'></script>";
    home.page(QStringLiteral("/frames"),
              "<!DOCTYPE html><title>loading</title><script>const got = [];"
              "addEventListener('message', e => { got.push(JSON.parse(e.data));"
              " if (got.length === 3) document.title = 'frames ' + JSON.stringify(got); });</script>"
              "<iframe src=\"" + at(other, "/frameprobe").toEncoded() + "\"></iframe>"
              "<iframe src=\"" + dataFrame + "\"></iframe>"
              "<iframe sandbox=\"allow-scripts\" src=\"/frameprobe\"></iframe>");

    // file: pages: the application's directory and one beside it.
    for (const char *dir : {"app", "outside"}) {
        QVERIFY(QDir(files.path()).mkpath(QString::fromLatin1(dir)));
        const QString base = files.filePath(QString::fromLatin1(dir)) + QLatin1Char('/');
        const std::pair<const char *, QByteArray> contents[] = {
            {"qwebchannel.js", channel},
            {"probe.js", probe},
            {"page.html", probePage(qstrcmp(dir, "app") == 0 ? "home" : "attacker")},
        };
        for (const auto &content : contents) {
            QFile file(base + QString::fromLatin1(content.first));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write(content.second) == content.second.size());
        }
    }
    fileHome = QUrl::fromLocalFile(files.filePath(QStringLiteral("app/page.html")));
    fileOutside = QUrl::fromLocalFile(files.filePath(QStringLiteral("outside/page.html")));

    // A push every few milliseconds, all through every test.
    connect(&pushes, &QTimer::timeout, this, [this] {
        if (secret)
            secret->broadcast("tick", json::array({1, 2, 3}));
    });
    pushes.start(5);
}

void TestOriginGuard::init()
{
    systemEvents.events.clear();
    home.received.clear();
    other.received.clear();
}

void TestOriginGuard::cleanup()
{
    secret = nullptr;
    view.reset();
}

void TestOriginGuard::open(const QUrl &url, QWebEnginePage *page)
{
    view = std::make_unique<WebEngineView>(page, url);
    // The refused documents must load to show what they get.
    view->setNavigationRestricted(false);
    secret = new SecretModule;
    view->addEventModule(secret, Kavri::Ownership::ViewOwns);
    view->addSystemEventHandler(&systemEvents);
    view->resize(640, 480);
    view->show();
}

QJsonObject TestOriginGuard::waitForReport(const QString &role)
{
    QJsonObject report;
    const auto arrived = [&] {
        const QString title = view->title();
        if (!title.startsWith(QLatin1String("report ")))
            return false;
        report = parse(title.mid(7));
        return report.value(QStringLiteral("role")).toString() == role;
    };
    if (!waitUntil(arrived)) {
        qWarning("no report from %s; the title is %s", qPrintable(role), qPrintable(view->title()));
        return QJsonObject();
    }
    return report;
}

void TestOriginGuard::attack_data()
{
    QTest::addColumn<QUrl>("start");
    // Run in the allowed page; empty: click into the page instead.
    QTest::addColumn<QString>("attack");
    // "origin", "off" or empty: how the host widened the check.
    QTest::addColumn<QString>("widen");
    // Qt 6's engine refuses the navigation itself: the document never runs.
    QTest::addColumn<bool>("blockedByQt6");

    const QString toOther = QStringLiteral("location.href = '%1'").arg(at(other, "/attacker").toString());
    QTest::newRow("location.href to another origin") << at(home, "/home") << toOther << QString() << false;
    QTest::newRow("302 redirect") << at(home, "/home")
                                  << QStringLiteral("location.href = '%1'").arg(at(home, "/redirect").toString())
                                  << QString() << false;
    QTest::newRow("qrc: to http:") << QUrl(QStringLiteral("qrc:/originguard/home.html")) << toOther << QString()
                                   << false;
    QTest::newRow("file: to http:") << fileHome << toOther << QString() << true;
    QTest::newRow("file: to file: outside the directory")
        << fileHome << QStringLiteral("location.href = '%1'").arg(fileOutside.toString()) << QString() << false;
    const QString dataPage = QStringLiteral("data:text/html,<title>loading</title><script>var ROLE='attacker';</script>"
                                            "<script src='%1'></script><script src='%2'></script>")
                                 .arg(at(other, "/qwebchannel.js").toString(), at(other, "/probe.js").toString());
    QTest::newRow("top-level data: URL") << at(home, "/home") << QStringLiteral("location.href = \"%1\"").arg(dataPage)
                                         << QString() << true;
    QTest::newRow("target=_top from a cross-origin frame, clicked")
        << at(home, "/framed") << QString() << QString() << false;
    QTest::newRow("another origin, allowed by the host") << at(home, "/home") << toOther << "origin" << false;
    QTest::newRow("another origin, check switched off") << at(home, "/home") << toOther << "off" << false;
}

void TestOriginGuard::attack()
{
    QFETCH(QUrl, start);
    QFETCH(QString, attack);
    QFETCH(QString, widen);
    QFETCH(bool, blockedByQt6);

    open(start);
    QSignalSpy refusals(view.get(), &WebEngineView::bridgeRefused);
    if (widen == QLatin1String("origin"))
        view->allowOrigin(at(other, "/"));
    else if (widen == QLatin1String("off"))
        view->setOriginCheckEnabled(false);

    const QJsonObject own = waitForReport(QStringLiteral("home"));
    QVERIFY(!own.isEmpty());
    QCOMPARE(own.value(QStringLiteral("reply")).toString(), Secret);
    QCOMPARE(own.value(QStringLiteral("handled")).toBool(), true);
    QVERIFY(own.value(QStringLiteral("pushes")).toInt() > 0);
    QCOMPARE(refusals.count(), 0);

    QSignalSpy started(view->page(), &QWebEnginePage::loadStarted);
    QSignalSpy finished(view->page(), &QWebEnginePage::loadFinished);
    if (attack.isEmpty()) {
        QVERIFY(waitUntil([this] {
            return KavriTest::runScript(view->page(), QStringLiteral("window.linkReady === true"), PageTimeout)
                .toBool();
        }));
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // The first clicks may come before the frame takes input: click
        // until the page starts to leave.
        QSignalSpy leaving(view->page(), &QWebEnginePage::loadStarted);
        QWidget *target = view->focusProxy() ? view->focusProxy() : view.get();
        for (int click = 0; click < 40 && leaving.isEmpty(); ++click) {
            QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(100, 100));
            waitUntil([&] { return !leaving.isEmpty(); }, 500);
        }
        QVERIFY(!leaving.isEmpty());
    } else {
        view->page()->runJavaScript(attack);
    }

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    if (blockedByQt6) {
        // The engine ends the navigation it refused with an error page, or
        // refuses it before it starts (a top-level data: URL): once the page
        // has answered behind the attempt, and any load it began has ended,
        // nothing came of it.
        QVERIFY(KavriTest::runScript(view->page(), QStringLiteral("true"), PageTimeout).toBool());
        if (!started.isEmpty()) {
            QVERIFY(waitUntil([&finished] { return !finished.isEmpty(); }));
            QVERIFY(KavriTest::runScript(view->page(), QStringLiteral("true"), PageTimeout).toBool());
        }
        QVERIFY(!view->title().contains(QLatin1String("attacker")));
        QVERIFY(!other.received.contains(QStringLiteral("/attacker")));
        QVERIFY(!other.received.contains(QStringLiteral("/probe.js")));
        QCOMPARE(secret->callers, QStringList(QStringLiteral("home")));
        QCOMPARE(systemEvents.events, QStringList(QStringLiteral("home")));
        return;
    }
#else
    Q_UNUSED(blockedByQt6);
#endif
    const QJsonObject stolen = waitForReport(QStringLiteral("attacker"));
    QVERIFY(!stolen.isEmpty());
    QVERIFY(stolen.value(QStringLiteral("transport")).toBool());
    if (!widen.isEmpty()) {
        QCOMPARE(stolen.value(QStringLiteral("reply")).toString(), Secret);
        QCOMPARE(secret->callers, QStringList({QStringLiteral("home"), QStringLiteral("attacker")}));
        QCOMPARE(refusals.count(), 0);
        return;
    }
    QCOMPARE(stolen.value(QStringLiteral("reply")).toString(), Refused);
    QCOMPARE(stolen.value(QStringLiteral("handled")).toBool(), false);
    QCOMPARE(stolen.value(QStringLiteral("pushes")).toInt(), 0);
    QCOMPARE(secret->callers, QStringList(QStringLiteral("home")));
    QCOMPARE(systemEvents.events, QStringList(QStringLiteral("home")));
    QVERIFY(refusals.count() >= 1);
    QCOMPARE(refusals.last().at(0).toUrl(), QUrl(stolen.value(QStringLiteral("href")).toString()));
}

void TestOriginGuard::framesStayCutOff()
{
    // The transport exists in the main frame only, so not even a frame of
    // the allowed origin reaches the bridge; a Qt that changes this fails here.
    open(at(home, "/frames"));
    QVERIFY(waitUntil([this] { return view->title().startsWith(QLatin1String("frames ")); }));
    const QJsonArray frames = QJsonDocument::fromJson(view->title().mid(7).toUtf8()).array();
    QCOMPARE(frames.size(), 3);
    QStringList roles;
    for (const QJsonValue &frame : frames) {
        const QJsonObject report = frame.toObject();
        roles << report.value(QStringLiteral("role")).toString();
        QVERIFY2(!report.value(QStringLiteral("transport")).toBool(), qPrintable(roles.last()));
    }
    roles.sort();
    QCOMPARE(roles, QStringList({QStringLiteral("frame-cross"), QStringLiteral("frame-data"),
                                 QStringLiteral("frame-sandboxed")}));
    QVERIFY(secret->callers.isEmpty());
}

void TestOriginGuard::pushesNeverReachARefusedDocument_data()
{
    QTest::addColumn<bool>("checking");
    QTest::newRow("default") << true;
    // The same run without the check shows that the run can see a leak.
    QTest::newRow("check switched off") << false;
}

void TestOriginGuard::pushesNeverReachARefusedDocument()
{
    QFETCH(bool, checking);
    constexpr int Rounds = 20;

    // The allowed page waits for a push, then goes to the other origin while
    // more are on their way. The other page never makes a client, counts
    // every message its transport receives, and tells its own server the
    // count: it may not navigate back into the application with it.
    home.page(QStringLiteral("/leakhome"),
              "<!DOCTYPE html><title>loading</title><script src=\"qwebchannel.js\"></script><script>"
              "new QWebChannel(qt.webChannelTransport, c => {"
              " let started = false;"
              " c.objects.WebEventDispatch.signalToWeb.connect(() => {"
              "  if (started) return; started = true;"
              "  location.href = '" + at(other, "/leak").toEncoded() + "';"
              " });"
              "});</script>");
    other.page(QStringLiteral("/leak"),
               "<!DOCTYPE html><script>let got = 0;"
               // Not the answer to its own announcement, which tells nothing.
               "if (typeof qt !== 'undefined') qt.webChannelTransport.onmessage ="
               " (m) => { if (!String(m.data).includes('\"constructor\"')) ++got; };"
               "setTimeout(() => fetch('/count?got=' + got), 100);</script>");
    const auto counts = [this] { return other.received.filter(QStringLiteral("/count?got=")); };

    other.received.clear();
    open(at(home, "/leakhome"));
    view->setOriginCheckEnabled(checking);
    int leaks = 0;
    // Without the check one leak is all the row has to see: it stops there,
    // so that it spends no more rounds of loads under a flood than it needs.
    for (int round = 0; round < Rounds && (checking || leaks == 0); ++round) {
        if (round > 0)
            view->load(at(home, "/leakhome"));
        QVERIFY2(waitUntil([&] { return counts().size() > round; }), qPrintable(QString::number(round)));
        leaks += counts().at(round).section(QLatin1Char('='), 1).toInt();
    }
    if (checking)
        QCOMPARE(leaks, 0);
    else
        QVERIFY(leaks > 0);
}

void TestOriginGuard::restrictedNavigationTurnsBack_data()
{
    QTest::addColumn<bool>("hostPage");
    QTest::newRow("the view's own page") << false;
    QTest::newRow("a page of the host's") << true;
}

void TestOriginGuard::restrictedNavigationTurnsBack()
{
    QFETCH(bool, hostPage);

    open(at(home, "/home"), hostPage ? new QWebEnginePage : nullptr);
    view->setNavigationRestricted(true);
    QSignalSpy refusals(view.get(), &WebEngineView::bridgeRefused);
    QVERIFY(!waitForReport(QStringLiteral("home")).isEmpty());
    QSignalSpy finished(view->page(), &QWebEnginePage::loadFinished);
    view->page()->runJavaScript(QStringLiteral("location.href = '%1'").arg(at(other, "/attacker").toString()));
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    if (hostPage) {
        // Qt 5 does not ask a page it does not own: the other document
        // commits, without the bridge, and the view goes back to the allowed
        // page.
        QVERIFY(waitUntil([&refusals] { return refusals.count() == 1; }));
    } else
#endif
    {
        // Asked before the navigation: the other document never loads. The
        // refused navigation ends, and the page answers after it.
        QVERIFY(waitUntil([&finished] { return !finished.isEmpty(); }));
        QVERIFY(KavriTest::runScript(view->page(), QStringLiteral("true"), PageTimeout).toBool());
        QVERIFY(!other.received.contains(QStringLiteral("/attacker")));
        QCOMPARE(refusals.count(), 0);
        QVERIFY(!view->title().contains(QLatin1String("attacker")));
    }
    const int homePort = home.url(QStringLiteral("/")).port();
    QVERIFY(waitUntil([&] { return view->url().port() == homePort; }));
    QVERIFY(!secret->callers.contains(QStringLiteral("attacker")));
}

KAVRI_TEST_MAIN(TestOriginGuard)

#include "tst_originguard.moc"
