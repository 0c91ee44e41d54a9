// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// While a context menu is open, everything else keeps happening: requests, system events, pushes, modules replaced and destroyed
// (the module whose menu is open among them), and finally a menu action that
// closes the window owning the dispatcher with deleteLater. And every kind of
// host code the library calls may close that window in a nested event loop of
// its own. Driven through the dispatcher's slots directly, so it runs in the
// sanitizer build as well.
#include "bridge/webeventdispatch.h"
#include "closingmenumodule.h"
#include "echomodule.h"
#include "kavritest.h"

#include <kavri/signaleventmodule.h>

#include <QtCore/QEventLoop>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

using KavriTest::ClosingMenuModule;

namespace {

int liveModules = 0;

// Echoes, pushes what it echoed, and is counted.
class EchoModule : public KavriTest::EchoModule
{
public:
    explicit EchoModule(std::string name = "echo") : KavriTest::EchoModule(std::move(name)) { ++liveModules; }
    ~EchoModule() override { --liveModules; }
    bool onMessage(const std::string &eventName, json &parameter) override
    {
        KavriTest::EchoModule::onMessage(eventName, parameter);
        send("echoed", parameter["data"]);
        return true;
    }
};

// Counted with the echo modules: none may outlive the window.
class MenuModule : public ClosingMenuModule
{
public:
    explicit MenuModule(QWidget *window) : ClosingMenuModule(window) { ++liveModules; }
    ~MenuModule() override { --liveModules; }
};

class SystemReceiver : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    bool onMessage(const std::string &eventName, json &parameter)
    {
        return eventName == "titlebar-hover" && parameter["data"].is_array();
    }
};

QString request(const json &envelope)
{
    return QString::fromStdString(envelope.dump());
}

// What a modal dialog does to its caller: runs a nested event loop, in which
// the window is closed with deleteLater, and returns once the window is gone.
void closeInNestedLoop(QWidget *window)
{
    QPointer<QWidget> target = window;
    QEventLoop loop;
    QObject::connect(target, &QObject::destroyed, &loop, &QEventLoop::quit);
    QTimer::singleShot(0, target, [target] { target->deleteLater(); });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
}

template<class Base>
class Counted : public Base
{
public:
    template<class... Args>
    explicit Counted(Args &&...args) : Base(std::forward<Args>(args)...)
    {
        ++liveModules;
    }
    ~Counted() override { --liveModules; }
};

// A module or share that answers with its label and, when told to, closes the
// window before it returns.
template<class Base>
class Closing : public Counted<Base>
{
public:
    template<class... Args>
    Closing(QWidget *window, std::string label, bool closes, bool accepts, Args &&...args)
        : Counted<Base>(std::forward<Args>(args)...), window(window), label(std::move(label)), closes(closes),
          accepts(accepts)
    {
    }
    bool onMessage(const std::string &, json &parameter) override
    {
        // Copied first: after the nested loop this object may be gone.
        const bool accept = accepts;
        if (accept)
            parameter["response"] = label;
        if (closes)
            closeInNestedLoop(window);
        return accept;
    }
    void contextMenu(const json &, QMenu *menu) override
    {
        if (closes) {
            closeInNestedLoop(window);
            return;
        }
        // Chosen while the menu's own loop runs; the window goes in a loop inside it.
        QWidget *target = window;
        QObject::connect(menu->addAction(QStringLiteral("Close window")), &QAction::triggered,
                         [target] { closeInNestedLoop(target); });
    }

private:
    QWidget *window;
    std::string label;
    bool closes;
    bool accepts;
};

// Who runs the nested loop that closes the window.
enum class Closer {
    DerivedModule,
    AcceptingShare,
    DecliningShare,
    AcceptingReceiver,
    DecliningReceiver,
    SystemEventReceiver,
    ContextMenuFiller,
    ContextMenuAction,
};

} // namespace

Q_DECLARE_METATYPE(Closer)

class TestReentrancy : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everythingGoesOnWhileTheMenuIsOpen();
    void hostCodeClosesTheWindow_data();
    void hostCodeClosesTheWindow();
};

void TestReentrancy::everythingGoesOnWhileTheMenuIsOpen()
{
    QPointer<QWidget> window = new QWidget;
    window->resize(300, 200);
    window->show();
    // Child of the window, as the view's dispatcher is of the view.
    QPointer<WebEventDispatch> dispatch = new WebEventDispatch(window);
    auto *receiver = new SystemReceiver;
    receiver->setParent(window);
    connect(dispatch, SIGNAL(kavriSystemEvent(const std::string&, json&)), receiver,
            SLOT(onMessage(const std::string&, json&)));
    int pushes = 0;
    connect(dispatch, &WebEventDispatch::signalToWeb, this, [&pushes] { ++pushes; });

    dispatch->addEventModule(new EchoModule);
    dispatch->addEventModule(new MenuModule(window));

    int tick = 0, answered = 0, wrong = 0, systemEvents = 0, replaced = 0, destroyed = 0;
    bool menuSeen = false, closeRequested = false;
    QStringList faults;
    const auto expect = [&](const QString &reply, const QString &wanted) {
        ++answered;
        if (reply != wanted) {
            ++wrong;
            if (faults.size() < 5)
                faults << reply + QStringLiteral(" instead of ") + wanted;
        }
    };

    QTimer driver;
    driver.setInterval(0);
    connect(&driver, &QTimer::timeout, this, [&] {
        if (!dispatch || closeRequested)
            return;
        ++tick;
        expect(dispatch->msgToQt(request({{"module", "echo"}, {"event", "e"}, {"data", tick}})),
               QStringLiteral("{\"data\":%1}").arg(tick));
        expect(dispatch->msgToQt(request({{"module", "menu"}, {"event", "x"}})),
               QStringLiteral("{\"code\":\"unhandled-event\",\"error\":\"x have not any handler\",\"event\":\"x\","
                              "\"module\":\"menu\"}"));
        // A second context menu without actions is answered at once while the first is open.
        expect(dispatch->msgToQt(request({{"module", "echo"}, {"event", "context-menu"}})), QStringLiteral("{}"));
        const json hover = {{"event", "titlebar-hover"}, {"data", json::array()}};
        systemEvents += 2;
        if (!dispatch->sysmsgToQt(request(hover)) || dispatch->sysmsgToQt(request({{"event", "other"}})))
            ++wrong;

        if (tick % 5 == 0) {
            dispatch->addEventModule(new EchoModule);
            ++replaced;
        }
        if (tick % 7 == 0) {
            // Deletes the module whose menu is open.
            dispatch->addEventModule(new MenuModule(window));
            ++replaced;
        }
        if (tick % 11 == 0) {
            auto *hosted = new EchoModule("hosted");
            dispatch->addEventModule(hosted, Kavri::Ownership::HostOwns);
            expect(dispatch->msgToQt(request({{"module", "hosted"}, {"data", "h"}})), QStringLiteral("{\"data\":\"h\"}"));
            delete hosted;
            ++destroyed;
            expect(dispatch->msgToQt(request({{"module", "hosted"}})),
                   QStringLiteral("{\"code\":\"unknown-module\",\"error\":\"can't find module handler\",\"module\":\"hosted\"}"));
        }

        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        menuSeen = menuSeen || menu;
        if (menu && tick >= 200) {
            for (QAction *action : menu->actions()) {
                if (action->text() == QLatin1String("Close window"))
                    menu->setActiveAction(action);
            }
            closeRequested = true;
            QTest::keyClick(menu, Qt::Key_Return);
        } else if (tick >= 5000) {
            // No menu ever showed: close the window rather than hang.
            closeRequested = true;
            if (menu)
                menu->close();
            window->deleteLater();
        }
    });
    driver.start();

    // The reply leaves at once; the menu opens after it, in the normal event
    // loop, and its action finally closes the window.
    const QString reply = dispatch->msgToQt(request({{"module", "menu"}, {"event", "context-menu"}}));
    QVERIFY(window);
    QTRY_VERIFY_WITH_TIMEOUT(!window, 60000);
    driver.stop();
    QVERIFY(!dispatch);

    qInfo("while the menu was open: %d ticks, %d requests answered (%d wrong), %d system events, %d pushes, "
          "%d modules replaced, %d host modules destroyed",
          tick, answered, wrong, systemEvents, pushes, replaced, destroyed);
    QVERIFY(menuSeen);
    QVERIFY2(closeRequested && tick < 5000, "the menu was never closed through its action");
    QCOMPARE(reply, QStringLiteral("{}"));
    QVERIFY2(wrong == 0, qPrintable(faults.join(QLatin1Char('\n'))));
    QCOMPARE(liveModules, 0);
}

void TestReentrancy::hostCodeClosesTheWindow_data()
{
    QTest::addColumn<Closer>("closer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("reply");

    const QString toModule = QStringLiteral(R"({"module":"m","event":"e"})");
    const QString toSignals = QStringLiteral(R"({"module":"signals","event":"e"})");
    const QString menu = QStringLiteral(R"({"module":"m","event":"context-menu"})");
    // The shares that would have been asked next went with their module.
    const QString unanswered =
        QStringLiteral(R"({"code":"unhandled-event","error":"e have not any handler","event":"e","module":"m"})");
    const QString unansweredSignals =
        QStringLiteral(R"({"code":"unhandled-event","error":"e have not any handler","event":"e","module":"signals"})");

    QTest::newRow("derived onMessage") << Closer::DerivedModule << toModule << R"({"data":"m"})";
    QTest::newRow("share that accepts") << Closer::AcceptingShare << toModule << R"({"data":""})";
    QTest::newRow("share that declines") << Closer::DecliningShare << toModule << unanswered;
    QTest::newRow("receiver that accepts") << Closer::AcceptingReceiver << toSignals << R"({"data":"receiver"})";
    QTest::newRow("receiver that declines") << Closer::DecliningReceiver << toSignals << unansweredSignals;
    QTest::newRow("system event receiver") << Closer::SystemEventReceiver << R"({"event":"e"})" << "true";
    QTest::newRow("context menu filler") << Closer::ContextMenuFiller << menu << "{}";
    QTest::newRow("context menu action") << Closer::ContextMenuAction << menu << "{}";
}

// The window owns the dispatcher, which owns the module: once the window is
// gone, so are the module, its shares and the dispatcher, while the call that
// closed it is still running inside the library.
void TestReentrancy::hostCodeClosesTheWindow()
{
    QFETCH(Closer, closer);
    QFETCH(QString, message);
    QFETCH(QString, reply);

    QPointer<QWidget> window = new QWidget;
    QPointer<WebEventDispatch> dispatch = new WebEventDispatch(window);
    const auto share = [&window](const char *label, bool closes, bool accepts) {
        return new Closing<ShareEventModule>(window, label, closes, accepts);
    };
    const auto closingReceiver = [&window](bool accepts) {
        QWidget *target = window;
        return [target, accepts](const std::string &, json &parameter) {
            if (accepts)
                parameter["response"] = "receiver";
            closeInNestedLoop(target);
            return accepts;
        };
    };

    switch (closer) {
    case Closer::DerivedModule:
        dispatch->addEventModule(new Closing<EventModule>(window, "m", true, true, "m"));
        break;
    case Closer::AcceptingShare:
    case Closer::DecliningShare: {
        auto *module = new Counted<EventModule>("m");
        const bool accepts = closer == Closer::AcceptingShare;
        module->addShareEventModule(share("", true, accepts));
        module->addShareEventModule(share("next", false, true));
        dispatch->addEventModule(module);
        break;
    }
    case Closer::AcceptingReceiver:
    case Closer::DecliningReceiver: {
        auto *module = new Counted<SignalEventModule>("signals");
        connect(module, &SignalEventModule::onmessage, closingReceiver(closer == Closer::AcceptingReceiver));
        module->addShareEventModule(share("next", false, true));
        dispatch->addEventModule(module);
        break;
    }
    case Closer::SystemEventReceiver:
        dispatch->addEventModule(new Closing<EventModule>(window, "m", false, true, "m"));
        connect(dispatch, &WebEventDispatch::kavriSystemEvent, closingReceiver(true));
        break;
    case Closer::ContextMenuFiller:
    case Closer::ContextMenuAction:
        dispatch->addEventModule(new Closing<EventModule>(window, "m", closer == Closer::ContextMenuFiller, true, "m"));
        break;
    }

    // Chooses the menu's action once the menu shows.
    QTimer chooser;
    chooser.setInterval(10);
    connect(&chooser, &QTimer::timeout, this, [] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || menu->actions().isEmpty())
            return;
        menu->setActiveAction(menu->actions().constFirst());
        QTest::keyClick(menu, Qt::Key_Return);
    });
    chooser.start();

    QString answer;
    if (closer == Closer::SystemEventReceiver)
        answer = dispatch->sysmsgToQt(message) ? QStringLiteral("true") : QStringLiteral("false");
    else
        answer = dispatch->msgToQt(message);
    // A menu opens after its reply has left, so its action closes the window later.
    if (closer == Closer::ContextMenuAction) {
        QVERIFY(window);
        QTRY_VERIFY(!window);
    }
    chooser.stop();

    QVERIFY(!window);
    QVERIFY(!dispatch);
    QCOMPARE(answer, reply);
    QCOMPARE(liveModules, 0);
}

KAVRI_TEST_MAIN(TestReentrancy)
#include "tst_reentrancy.moc"
