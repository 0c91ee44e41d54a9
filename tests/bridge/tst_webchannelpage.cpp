// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/deferredreply.h>

#include "bridge/webeventdispatch.h"

#include "kavritest.h"
#include "pagescript.h"
#include "testmodules.h"

#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtWebChannel/QWebChannel>
#include <QWebEnginePage>

#include <memory>

using KavriTest::Graveyard;
using KavriTest::ScriptedModule;

// The whole reply expected when the page asks for a module nobody registered; the page sends such
// a request as its fourth.
static const QString noModule =
    QStringLiteral("{\"code\":\"unknown-module\",\"error\":\"can't find module handler\",\"module\":\"nobody\"}");

class TestWebChannelPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pageTalksToModules();

private:
    QVariant evaluate(QWebEnginePage &page, const QString &script);
};

QVariant TestWebChannelPage::evaluate(QWebEnginePage &page, const QString &script)
{
    return KavriTest::runScript(&page, script, 10000);
}

void TestWebChannelPage::pageTalksToModules()
{
    // Declared before the dispatcher, so it is still there when the dispatcher goes and its module
    // enters its name.
    Graveyard graveyard;
    WebEventDispatch dispatcher(nullptr);
    auto *module = new ScriptedModule("demo");
    module->watch(&graveyard, "demo");
    module->handler = [module](const std::string &eventName, json &p) {
        if (eventName == "later") {
            // Answered once the page has had its other replies.
            auto reply = std::make_shared<DeferredReply>(DeferredReply::take(p));
            // The data is copied, as the envelope is gone once the handler returns. With the
            // module as context, the timer does not fire into a deleted module.
            QTimer::singleShot(50, module, [reply, data = p["data"]] { reply->answer(data); });
        } else if (eventName == "ping")
            p["response"] = {{"n", p["data"]["n"].get<int>() + 1}};
        else
            p["response"] = p["data"];
        return true;
    };
    dispatcher.addEventModule(module);

    QStringList systemEvents;
    // What this function returns is the signal's result and travels back to the page, so hello is
    // answered with true and other with false.
    connect(&dispatcher, &WebEventDispatch::kavriSystemEvent, [&systemEvents](const std::string &name, json &) {
        systemEvents << QString::fromStdString(name);
        return name == "hello";
    });

    QWebChannel channel;
    channel.registerObject(QStringLiteral("WebEventDispatch"), &dispatcher);
    QWebEnginePage page;
    page.setWebChannel(&channel);
    // Set up before the page is given its content, so that the signal cannot be missed.
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    QFile html(QStringLiteral(":/webchannelpage.html"));
    QVERIFY(html.open(QIODevice::ReadOnly));
    page.setHtml(QString::fromUtf8(html.readAll()), QUrl(QStringLiteral("qrc:///")));
    QVERIFY(loaded.wait(30000));
    QCOMPARE(loaded.at(0).at(0).toBool(), true);

    // Calls through the channel are answered asynchronously, so the test polls the page until the
    // five replies are in before it compares them.
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(page, QStringLiteral("window.replies.length === 5")).toBool(), 30000);
    // In the order the page keeps them. The fifth stands for the deferred request: a number now,
    // the data later under the same number.
    const QStringList replies = {
        QStringLiteral(R"({"data":{"n":2}})"),
        QStringLiteral(u"{\"data\":\"\u00e9\\n\\u001f\"}"),
        QStringLiteral("{\"code\":\"bad-request\",\"error\":\"bad request: not valid JSON, at byte 4\"}"),
        noModule,
        QStringLiteral(R"({"deferred":1})"),
    };
    QCOMPARE(evaluate(page, QStringLiteral("window.replies")).toStringList(), replies);
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(page, QStringLiteral("window.answers.length === 1")).toBool(), 10000);
    QCOMPARE(evaluate(page, QStringLiteral("window.answers")).toStringList(),
             QStringList(QStringLiteral(R"({"data":"done","deferred":1})")));
    QVERIFY(graveyard.empty());

    QTRY_VERIFY_WITH_TIMEOUT(evaluate(page, QStringLiteral("window.systemAnswers.length === 2")).toBool(), 10000);
    QCOMPARE(evaluate(page, QStringLiteral("window.systemAnswers")).toList(), (QVariantList{true, false}));
    QCOMPARE(systemEvents, (QStringList{QStringLiteral("hello"), QStringLiteral("other")}));

    module->send("tick", 5);
    // A broadcast carries the module name * instead of the sender's, as the second expected push
    // shows.
    module->broadcast("all", {{"k", "v"}});
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(page, QStringLiteral("window.pushes.length === 2")).toBool(), 10000);
    const QStringList pushes = {
        QStringLiteral(R"({"data":5,"event":"tick","module":"demo"})"),
        QStringLiteral(R"({"data":{"k":"v"},"event":"all","module":"*"})"),
    };
    QCOMPARE(evaluate(page, QStringLiteral("window.pushes")).toStringList(), pushes);
    // The pushes went to their own list: the deferred answer is still the single entry here.
    QCOMPARE(evaluate(page, QStringLiteral("window.answers.length")).toInt(), 1);
}

KAVRI_TEST_MAIN(TestWebChannelPage)
#include "tst_webchannelpage.moc"
