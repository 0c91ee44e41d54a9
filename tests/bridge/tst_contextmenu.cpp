// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bridge/webeventdispatch.h"

#include "kavritest.h"
#include "testmodules.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <functional>
#include <stdexcept>

namespace {

// Runs action on the first popup that opens, from the event loop of its exec.
class PopupWatcher
{
public:
    explicit PopupWatcher(std::function<void(QMenu *)> action)
    {
        QObject::connect(&poll, &QTimer::timeout, [this, action] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            poll.stop();
            opened = true;
            action(menu);
        });
        poll.start(10);
    }

    bool opened = false;

private:
    QTimer poll;
};

// Whether anything gave the event loop a turn during a call.
class LoopTurnDetector
{
public:
    LoopTurnDetector()
    {
        QTimer::singleShot(0, &guard, [this] { turned = true; });
    }
    QObject guard;
    bool turned = false;
};

const QString empty = QStringLiteral("{}");

void addAction(QMenu *menu, const QString &text, std::function<void()> onTriggered = {})
{
    QAction *action = menu->addAction(text);
    if (onTriggered)
        QObject::connect(action, &QAction::triggered, onTriggered);
}

} // namespace

class TestContextMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void dataForms_data();
    void dataForms();
    void emptyMenuIsReleasedWithoutShowing();
    void menuWithActionShowsAtCursor();
    void chosenActionReachesModule();
    void menuDeletedWhileOpen();
    void dispatcherDestroyedWhileOpen();
    void throwingContextMenuReleasesMenu();

private:
    WebEventDispatch *dispatcher = nullptr;
    ScriptedModule *module = nullptr;
    QPointer<QMenu> lastMenu;
};

void TestContextMenu::init()
{
    dispatcher = new WebEventDispatch(nullptr);
    module = new ScriptedModule("demo");
    module->handler = [](const std::string &, json &) { return true; };
    dispatcher->addEventModule(module);
}

void TestContextMenu::cleanup()
{
    delete dispatcher;
    dispatcher = nullptr;
    QVERIFY(!QApplication::activePopupWidget());
}

void TestContextMenu::dataForms_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("passed");

    QTest::newRow("missing") << "" << R"("null")";
    QTest::newRow("null") << R"(,"data":null)" << R"("null")";
    QTest::newRow("number") << R"(,"data":5)" << R"("5")";
    QTest::newRow("float") << R"(,"data":2.50)" << R"("2.5")";
    QTest::newRow("boolean") << R"(,"data":true)" << R"("true")";
    QTest::newRow("string") << R"(,"data":"abc")" << R"("abc")";
    QTest::newRow("string beyond ASCII") << R"(,"data":"\u00e9")" << QStringLiteral(u"\"\u00e9\"");
    QTest::newRow("array") << R"(,"data":[1, 2])" << R"("[1,2]")";
    QTest::newRow("array with a string") << R"(,"data":["a\n"])" << "\"[\\\"a\\\\n\\\"]\"";
    QTest::newRow("object") << R"(,"data":{"y":2,"x":1})" << R"({"x":1,"y":2})";
}

void TestContextMenu::dataForms()
{
    QFETCH(QString, data);
    QFETCH(QString, passed);

    const QString request = QStringLiteral(R"({"module":"demo","event":"context-menu")") + data + QLatin1Char('}');
    PopupWatcher stray([](QMenu *menu) { menu->close(); });
    QCOMPARE(dispatcher->msgToQt(request), empty);
    QVERIFY(!stray.opened);
    QCOMPARE(module->menuData.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(module->menuData[0].dump()), passed);
    QVERIFY(module->events.empty());
}

void TestContextMenu::emptyMenuIsReleasedWithoutShowing()
{
    module->filler = [this](const json &, QMenu *menu) {
        QVERIFY(menu);
        QVERIFY(menu->actions().isEmpty());
        lastMenu = menu;
    };
    LoopTurnDetector loop;
    PopupWatcher stray([](QMenu *menu) { menu->close(); });

    QCOMPARE(dispatcher->msgToQt(QStringLiteral(R"({"module":"demo","event":"context-menu"})")), empty);
    QVERIFY(!stray.opened);
    QVERIFY(!loop.turned);
    QCOMPARE(module->menuData.size(), std::size_t(1));
    QVERIFY(!lastMenu);
}

void TestContextMenu::menuWithActionShowsAtCursor()
{
    QCursor::setPos(200, 150);
    const QPoint cursor = QCursor::pos();
    module->filler = [this](const json &, QMenu *menu) {
        addAction(menu, QStringLiteral("Copy"));
        lastMenu = menu;
    };

    QPointer<QMenu> shown;
    QPoint shownAt;
    QStringList shownActions;
    QString replyWhileOpen;
    PopupWatcher watcher([&](QMenu *menu) {
        shown = menu;
        shownAt = menu->pos();
        for (QAction *action : menu->actions())
            shownActions << action->text();
        // The nested loop keeps serving the page.
        replyWhileOpen = dispatcher->msgToQt(QStringLiteral(R"({"module":"demo","event":"ping"})"));
        menu->close();
    });

    QCOMPARE(dispatcher->msgToQt(QStringLiteral(R"({"module":"demo","event":"context-menu","data":{}})")), empty);
    QVERIFY(watcher.opened);
    QVERIFY(shown.isNull());
    QVERIFY(lastMenu.isNull());
    QCOMPARE(shownAt, cursor);
    QCOMPARE(shownActions, QStringList{QStringLiteral("Copy")});
    QCOMPARE(replyWhileOpen, empty);
    QCOMPARE(module->events, std::vector<std::string>{"ping"});
}

void TestContextMenu::chosenActionReachesModule()
{
    QStringList chosen;
    module->filler = [&chosen](const json &data, QMenu *menu) {
        const std::string target = data.value("target", "");
        addAction(menu, QStringLiteral("Open"), [&chosen, target] { chosen << "open " + QString::fromStdString(target); });
        addAction(menu, QStringLiteral("Delete"), [&chosen] { chosen << QStringLiteral("delete"); });
    };
    PopupWatcher watcher([](QMenu *menu) { menu->setActiveAction(menu->actions().at(0)); QTest::keyClick(menu, Qt::Key_Return); });

    QCOMPARE(dispatcher->msgToQt(QStringLiteral(R"({"module":"demo","event":"context-menu","data":{"target":"a.txt"}})")),
             empty);
    QVERIFY(watcher.opened);
    QCOMPARE(chosen, QStringList{QStringLiteral("open a.txt")});
}

void TestContextMenu::menuDeletedWhileOpen()
{
    module->filler = [](const json &, QMenu *menu) { addAction(menu, QStringLiteral("Copy")); };
    PopupWatcher watcher([](QMenu *menu) { delete menu; });

    QCOMPARE(dispatcher->msgToQt(QStringLiteral(R"({"module":"demo","event":"context-menu"})")), empty);
    QVERIFY(watcher.opened);
}

void TestContextMenu::dispatcherDestroyedWhileOpen()
{
    Graveyard graveyard;
    module->watch(&graveyard, "demo");
    module->filler = [](const json &, QMenu *menu) { addAction(menu, QStringLiteral("Copy")); };
    WebEventDispatch *target = dispatcher;
    PopupWatcher watcher([this, &graveyard](QMenu *menu) {
        delete dispatcher;
        dispatcher = nullptr;
        QCOMPARE(graveyard, Graveyard{"demo"});
        menu->close();
    });

    QCOMPARE(target->msgToQt(QStringLiteral(R"({"module":"demo","event":"context-menu"})")), empty);
    QVERIFY(watcher.opened);
    QVERIFY(!dispatcher);
}

void TestContextMenu::throwingContextMenuReleasesMenu()
{
    module->filler = [this](const json &, QMenu *menu) {
        addAction(menu, QStringLiteral("Copy"));
        lastMenu = menu;
        throw std::runtime_error("no menu today");
    };
    LoopTurnDetector loop;

    QCOMPARE(dispatcher->msgToQt(QStringLiteral(R"({"module":"demo","event":"context-menu"})")),
             QStringLiteral(R"({"error":"module failed: no menu today"})"));
    QVERIFY(!loop.turned);
    QVERIFY(lastMenu.isNull());
    module->filler = {};
    QCOMPARE(dispatcher->msgToQt(QStringLiteral(R"({"module":"demo","event":"context-menu"})")), empty);
}

KAVRI_TEST_MAIN(TestContextMenu)
#include "tst_contextmenu.moc"
