// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The development switch in real views: a dev server's page (a local HTTP
// server here, loading Qt's channel from qrc: as a Vite page does) gets the
// bridge, whether the view starts on it or on the bundle and goes there,
// and DevTools are attached; without the switch nothing changes.
#include <kavri/appscheme.h>
#include <kavri/devserver.h>
#include <kavri/webengineview.h>

#include "echomodule.h"
#include "kavritest.h"
#include "pagescript.h"
#include "../security/pageserver.h"

#include <QtWidgets/QApplication>
#include <QWebEnginePage>

namespace {

constexpr int Timeout = 20000;

QString waitForReply(QWebEnginePage *page)
{
    QString reply;
    QDeadlineTimer deadline(Timeout);
    while (reply.isEmpty() && !deadline.hasExpired()) {
        reply = KavriTest::runScript(page, QStringLiteral("window.reply || ''"), Timeout).toString();
        if (reply.isEmpty())
            QTest::qWait(20);
    }
    return reply;
}

int devToolsWindows()
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->windowTitle().startsWith(QLatin1String("DevTools - ")))
            ++count;
    }
    return count;
}

} // namespace

class TestDevServer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void devServerGetsTheBridge_data();
    void devServerGetsTheBridge();
    void offChangesNothing();

private:
    KavriTest::PageServer server;
};

void TestDevServer::initTestCase()
{
    QVERIFY(server.isListening());
    server.page(QStringLiteral("/"),
                "<!doctype html><meta charset=utf-8><title>dev</title>"
                "<script src=\"qrc:///qtwebchannel/qwebchannel.js\"></script>"
                "<script src=\"qrc:///kavri/kavri.js\"></script>"
                "<script>kavri.request('echo', 'hi', 'from the dev server')"
                ".then(d => { window.reply = d; }, e => { window.reply = 'error: ' + e.message; });</script>");
}

void TestDevServer::devServerGetsTheBridge_data()
{
    QTest::addColumn<bool>("startOnBundle");
    QTest::newRow("constructed with the dev server's URL") << false;
    QTest::newRow("constructed with the bundle, then there") << true;
}

void TestDevServer::devServerGetsTheBridge()
{
    QFETCH(bool, startOnBundle);
    const QUrl devUrl = server.url(QStringLiteral("/"));
    const Kavri::DevServer dev =
        Kavri::DevServer::fromArguments({QStringLiteral("app"), QStringLiteral("--dev-url=") + devUrl.toString()});
    QVERIFY(dev.isEnabled());
    QCOMPARE(dev.url(), devUrl);
    const QUrl bundle = Kavri::AppScheme::url(QStringLiteral("/"));
    {
        WebEngineView view(startOnBundle ? bundle : dev.pageUrl(bundle));
        view.addEventModule(new KavriTest::EchoModule);
        dev.attach(&view);
        QVERIFY(view.page()->devToolsPage());
        QCOMPARE(devToolsWindows(), 1);
        if (startOnBundle)
            view.load(devUrl);
        QCOMPARE(waitForReply(view.page()), QStringLiteral("from the dev server"));
    }
    // The DevTools window goes with the view.
    QTRY_COMPARE(devToolsWindows(), 0);
}

void TestDevServer::offChangesNothing()
{
    const Kavri::DevServer dev = Kavri::DevServer::fromArguments({QStringLiteral("app")});
    QVERIFY(!dev.isEnabled());
    const QUrl bundle = Kavri::AppScheme::url(QStringLiteral("/"));
    QCOMPARE(dev.pageUrl(bundle), bundle);
    WebEngineView view(bundle);
    view.addEventModule(new KavriTest::EchoModule);
    dev.attach(&view);
    QVERIFY(!view.page()->devToolsPage());
    QCOMPARE(devToolsWindows(), 0);
    // The dev server's origin stays refused.
    view.load(server.url(QStringLiteral("/")));
    QCOMPARE(waitForReply(view.page()), QStringLiteral("error: origin not allowed"));
}

int main(int argc, char **argv)
{
    // No KAVRI_DEV_URL of the developer's shell in the checks of the switch.
    qunsetenv("KAVRI_DEV_URL");
    Kavri::AppScheme::registerScheme();
    KavriTest::prepareWebEngine();
    QApplication app(argc, argv);
    TestDevServer test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_devserver.moc"
