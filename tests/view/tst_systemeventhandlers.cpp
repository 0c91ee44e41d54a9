// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// System-event handlers given to the view as functions and lambdas.

#include <kavri/webengineview.h>

#include "bridge/webeventdispatch.h"
#include "kavritest.h"

#include <memory>

namespace {

// A receiver of the older kind, connected by its slot's signature.
class SlotReceiver : public QObject
{
    Q_OBJECT
public:
    explicit SlotReceiver(QStringList *calls) : calls(calls) {}

public Q_SLOTS:
    bool onMessage(const std::string &, json &)
    {
        *calls << QStringLiteral("slot");
        return false;
    }

private:
    QStringList *calls;
};

QStringList *freeCalls = nullptr;

bool freeHandler(const std::string &eventName, json &)
{
    *freeCalls << QStringLiteral("function");
    return eventName == "mine";
}

bool sysmsg(WebEngineView &view, const json &envelope)
{
    // The test plays the page itself, over about:blank, which the bridge
    // would refuse.
    view.setOriginCheckEnabled(false);
    auto *dispatch = view.findChild<WebEventDispatch *>(QString(), Qt::FindDirectChildrenOnly);
    return dispatch->sysmsgToQt(QString::fromStdString(envelope.dump()));
}

} // namespace

class TestSystemEventHandlers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void handlersRunAfterTheViewInOrder();
    void contextEndsTheConnection();
};

// Lambdas, functions and slots share one order and one envelope, after the
// view's own handler; the last one answers the page.
void TestSystemEventHandlers::handlersRunAfterTheViewInOrder()
{
    WebEngineView view(QUrl(QStringLiteral("about:blank")));
    QStringList calls;
    freeCalls = &calls;
    SlotReceiver receiver(&calls);

    view.addSystemEventHandler([&calls](const std::string &eventName, json &parameter) {
        calls << QStringLiteral("lambda ") + QString::fromStdString(eventName);
        parameter["seen"] = true;
        return false;
    });
    view.addSystemEventHandler(&receiver);
    view.addSystemEventHandler(freeHandler);
    // A by-value envelope is a legal receiver too; it sees the first one's write.
    view.addSystemEventHandler([&calls](const std::string &, json parameter) {
        calls << (parameter.value("seen", false) ? QStringLiteral("copy, seen") : QStringLiteral("copy, unseen"));
        return parameter.value("data", json()) == 1;
    });

    QVERIFY(sysmsg(view, {{"event", "mine"}, {"data", 1}}));
    QCOMPARE(calls, QStringList({QStringLiteral("lambda mine"), QStringLiteral("slot"),
                                 QStringLiteral("function"), QStringLiteral("copy, seen")}));

    // The last handler decides, whatever the ones before it said.
    calls.clear();
    QVERIFY(!sysmsg(view, {{"event", "mine"}, {"data", 2}}));
    QCOMPARE(calls.size(), 4);

    // The view's own event: its regions are in before the handlers run.
    bool armed = false;
    view.addSystemEventHandler([&view, &armed](const std::string &, json &) {
        armed = view.checkTitleBar(view.mapToGlobal(QPoint(5, 5)));
        return true;
    });
    QVERIFY(sysmsg(view, {{"event", "titlebar-hover"},
                          {"data", {{{"status", true}, {"x", 0}, {"y", 0}, {"width", 50}, {"height", 20}}}}}));
    QVERIFY(armed);
    freeCalls = nullptr;
}

void TestSystemEventHandlers::contextEndsTheConnection()
{
    WebEngineView view(QUrl(QStringLiteral("about:blank")));
    int withContext = 0;
    int disconnected = 0;
    auto context = std::make_unique<QObject>();
    view.addSystemEventHandler(context.get(), [&withContext](const std::string &, json &) {
        ++withContext;
        return true;
    });
    const QMetaObject::Connection connection = view.addSystemEventHandler([&disconnected](const std::string &, json &) {
        ++disconnected;
        return true;
    });
    QVERIFY(connection);

    QVERIFY(sysmsg(view, {{"event", "x"}}));
    QCOMPARE(withContext, 1);
    QCOMPARE(disconnected, 1);

    context.reset();
    QVERIFY(QObject::disconnect(connection));
    // Only the view is left, and it declines what is not its own.
    QVERIFY(!sysmsg(view, {{"event", "x"}}));
    QCOMPARE(withContext, 1);
    QCOMPARE(disconnected, 1);
}

KAVRI_TEST_MAIN(TestSystemEventHandlers)
#include "tst_systemeventhandlers.moc"
