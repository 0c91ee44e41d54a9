// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The notification module against a real notification service: dunst on a
// session bus of the test's own (KAVRI_TEST_NOTIFICATIONS=dunst), or a bus
// without any service (KAVRI_TEST_NOTIFICATIONS=none).

#include <kavri/notificationmodule.h>

#include "kavritest.h"
#include "desktopcalls.h"
#include "services/notificationrules.h"

#include <QtCore/QProcess>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusReply>

using namespace DesktopCalls;

namespace {

// Empty when the variable is not set. The tests that need dunst or an empty bus then skip
// themselves, and only the bad input rows run.
QString mode()
{
    return qEnvironmentVariable("KAVRI_TEST_NOTIFICATIONS");
}

// Runs the control program to its end, blocking for up to 10 seconds. An empty result may mean no
// output, or a program that did not start or finish in time.
QString dunstctl(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("dunstctl"), arguments);
    if (!process.waitForFinished(10000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Adds the waiting notifications because dunst may queue some instead of displaying them at once;
// a burst would otherwise be counted short.
int shownCount()
{
    return dunstctl({QStringLiteral("count"), QStringLiteral("displayed")}).toInt()
        + dunstctl({QStringLiteral("count"), QStringLiteral("waiting")}).toInt();
}

// Polls up to 100 times with 50 ms between, since dunst changes its list some time after a
// request. It returns at the first match, so it shows that the count was reached, not that it
// lasts. qWait() keeps the event loop running, so answers and pushes still arrive meanwhile.
bool settlesAt(int count)
{
    for (int i = 0; i < 100; ++i) {
        if (shownCount() == count)
            return true;
        QTest::qWait(50);
    }
    return false;
}

// The whole reply to a refused command. Comparing against it also proves that the reply carries no
// other field.
json error(const char *code, const std::string &message)
{
    return {{"code", code}, {"error", message}};
}

} // namespace

// Each test makes its own dispatcher and module, as a new page would have. What the tests share is
// the dunst process and its list of notifications, which cleanup() empties between them.
class TestNotificationModule : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void shownClickedAndClosed();
    void badInputReachesNoService_data();
    void badInputReachesNoService();
    void aThousandASecond();
    void othersNotificationsAreNotPushed();
    void withoutAService();

private:
    // Started only in dunst mode; otherwise it stays NotRunning, which cleanupTestCase() checks
    // before stopping it.
    QProcess dunst;
};

void TestNotificationModule::initTestCase()
{
    // A plain return, not a skip: QSKIP here would skip every test, including those that need no
    // dunst.
    if (mode() != QLatin1String("dunst"))
        return;
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no session bus");
    dunst.start(QStringLiteral("dunst"), QStringList());
    QVERIFY2(dunst.waitForStarted(), "dunst did not start");
    // A started process is not yet a service. Waiting until the name is registered on the bus
    // keeps the first show() from finding nobody there.
    QTRY_VERIFY_WITH_TIMEOUT(
        QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")),
        10000);
}

void TestNotificationModule::cleanup()
{
    if (mode() == QLatin1String("dunst")) {
        dunstctl({QStringLiteral("close-all")});
        // Waits for the list to be empty, so that the next test's counts cover only its own
        // notifications.
        QVERIFY(settlesAt(0));
    }
}

void TestNotificationModule::cleanupTestCase()
{
    if (dunst.state() != QProcess::NotRunning) {
        // Asks dunst to end and gives it 5 seconds, so that it does not normally outlive the test.
        dunst.terminate();
        dunst.waitForFinished(5000);
    }
}

// The page's notification reaches the service with its texts; the user's
// click comes back as the "default" action, and its end as "closed".
void TestNotificationModule::shownClickedAndClosed()
{
    if (mode() != QLatin1String("dunst"))
        QSKIP("needs KAVRI_TEST_NOTIFICATIONS=dunst");
    WebEventDispatch dispatch(nullptr);
    dispatch.addEventModule(new Kavri::NotificationModule, Kavri::Ownership::ViewOwns);
    // Both spies must exist before the first request, as a spy records only what is emitted after
    // its creation.
    QSignalSpy answers(&dispatch, &WebEventDispatch::replyToWeb);
    QSignalSpy pushes(&dispatch, &WebEventDispatch::signalToWeb);

    // A show() is answered later, once the service has given the notification its id. answerTo()
    // waits for that answer and removes the "deferred" number, leaving the id under "data".
    const json first = answerTo(request(dispatch, "notification", "show",
                                        {{"title", "Build finished"}, {"body", "3 warnings"},
                                         {"icon", "dialog-information"},
                                         {"actions", {{{"id", "open"}, {"label", "Open log"}}}}}),
                                answers);
    QVERIFY2(first.contains("data") && first["data"].is_number_unsigned(), first.dump().c_str());
    const json id = first["data"];
    // Waits until dunst lists the notification, so that the close below acts on one that is really
    // there.
    QVERIFY(settlesAt(1));
    // An empty object is success without data. The close is answered directly; that the
    // notification ended comes separately, as the "closed" push awaited next.
    QCOMPARE(request(dispatch, "notification", "close", {{"id", id}}), json::object());
    QTRY_COMPARE_WITH_TIMEOUT(pushed(pushes, "closed").size(), std::size_t(1), 5000);
    QCOMPARE(pushed(pushes, "closed").front(), json({{"id", id}, {"reason", "closed"}}));
    // Once closed, it is no longer this page's to close.
    QCOMPARE(request(dispatch, "notification", "close", {{"id", id}}),
             error("ENOENT", "no such notification: " + id.dump()));
    // What the service showed is what the page sent.
    const QString history = dunstctl({QStringLiteral("history")});
    // Read from dunst's history, because the notification is already closed and no longer
    // displayed.
    QVERIFY2(history.contains(QLatin1String("Build finished")) && history.contains(QLatin1String("3 warnings")),
             qPrintable(history));

    const json second = answerTo(request(dispatch, "notification", "show", {{"title", "Second"}}), answers);
    QVERIFY2(second.contains("data"), second.dump().c_str());
    // The first id is finished, yet a new notification must not get it again, or a late event
    // could be taken for the wrong one.
    QVERIFY(second["data"] != id);
    QVERIFY(settlesAt(1));
    // dunst's action on the newest notification is its default one, the click.
    dunstctl({QStringLiteral("action"), QStringLiteral("0")});
    // The click travels from dunst over the bus to the module, so the push has to be awaited, not
    // read at once.
    QTRY_COMPARE_WITH_TIMEOUT(pushed(pushes, "action").size(), std::size_t(1), 5000);
    QCOMPARE(pushed(pushes, "action").front(), json({{"action", "default"}, {"id", second["data"]}}));
}

// Each row is the data for one show() and the exact reply it must get. Both are stored as
// serialised JSON, which fits a byte array column.
void TestNotificationModule::badInputReachesNoService_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("reply");
    using Bounds = Kavri::NotificationBounds;
    auto row = [](const char *name, const json &data, const json &reply) {
        QTest::newRow(name) << QByteArray::fromStdString(data.dump()) << QByteArray::fromStdString(reply.dump());
    };
    // One byte over the limit for an action's id or label: 65 where 64 are allowed.
    const std::string longAction(Bounds::ActionBytes + 1, 'a');
    json manyActions = json::array();
    // Inclusive bound, so nine actions are made where eight are allowed. Their ids differ, so the
    // count is the only thing wrong with them.
    for (std::size_t i = 0; i <= Bounds::Actions; ++i)
        manyActions.push_back({{"id", std::to_string(i)}, {"label", "x"}});

    row("empty title", {{"title", ""}}, error("EINVAL", "a notification needs a title"));
    row("huge title", {{"title", std::string(100000, 't')}},
        error("ETOOLARGE", "title too long: at most 256 bytes"));
    // The tightest case, 257 bytes against a limit of 256; the row before it is far beyond.
    row("title one beyond", {{"title", std::string(Bounds::TitleBytes + 1, 't')}},
        error("ETOOLARGE", "title too long: at most 256 bytes"));
    row("huge body", {{"title", "t"}, {"body", std::string(10 * 1024 * 1024, 'b')}},
        error("ETOOLARGE", "body too long: at most 4096 bytes"));
    // An icon must be a name, not a path, so a page cannot point the service at a file. The
    // slashes already break the rule.
    row("icon path", {{"title", "t"}, {"icon", "/home/user/.ssh/id_rsa"}},
        error("EINVAL", "icon is not an icon name: letters, digits, '.', '_' and '-' only"));
    // Uses only characters the message allows and must still be refused, so the dots are
    // restricted beyond the character set.
    row("icon up", {{"title", "t"}, {"icon", "..icon"}},
        error("EINVAL", "icon is not an icon name: letters, digits, '.', '_' and '-' only"));
    row("too many actions", {{"title", "t"}, {"actions", manyActions}},
        error("ETOOLARGE", "too many actions: at most 8"));
    row("long action label", {{"title", "t"}, {"actions", {{{"id", "a"}, {"label", longAction}}}}},
        error("ETOOLARGE", "action id or label too long: at most 64 bytes"));
    row("action without label", {{"title", "t"}, {"actions", {{{"id", "a"}, {"label", ""}}}}},
        error("EINVAL", "an action needs an id and a label"));
    // The "action" push names only the action's id, so two alike could not be told apart by the
    // page, even with different labels.
    row("two ids alike", {{"title", "t"}, {"actions", {{{"id", "a"}, {"label", "A"}}, {{"id", "a"}, {"label", "B"}}}}},
        error("EINVAL", "two actions have the id \"a\""));
    // A wrong type has a code of its own, "bad-data", and a message naming the field by its path,
    // unlike the EINVAL for a string that breaks a rule.
    row("title not a string", {{"title", 5}}, json({{"code", "bad-data"}, {"error", "bad data: /title: expected string, got number"}}));
}

// Refused before anything is sent: the service shows nothing.
void TestNotificationModule::badInputReachesNoService()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, reply);
    WebEventDispatch dispatch(nullptr);
    dispatch.addEventModule(new Kavri::NotificationModule, Kavri::Ownership::ViewOwns);
    // Compares the direct reply without answerTo(): bad input must be refused at once, so a
    // deferred reply fails the row.
    QCOMPARE(request(dispatch, "notification", "show", json::parse(data.toStdString())),
             json::parse(reply.toStdString()));
    if (mode() == QLatin1String("dunst")) {
        // Gives a notification sent by mistake time to appear. Counting at once could find zero
        // simply because dunst had not caught up.
        QTest::qWait(200);
        QCOMPARE(shownCount(), 0);
    }
}

// A page looping over show() gets its first ten shown and a clear error
// for the rest, at once.
void TestNotificationModule::aThousandASecond()
{
    if (mode() != QLatin1String("dunst"))
        QSKIP("needs KAVRI_TEST_NOTIFICATIONS=dunst");
    WebEventDispatch dispatch(nullptr);
    dispatch.addEventModule(new Kavri::NotificationModule, Kavri::Ownership::ViewOwns);
    QSignalSpy answers(&dispatch, &WebEventDispatch::replyToWeb);
    std::vector<json> deferred;
    int refused = 0;
    // Answers are not awaited inside the loop, so the requests follow each other closely and fall
    // within one rate window. A reply that is neither deferred nor the rate error ends the test.
    for (int i = 0; i < 1000; ++i) {
        const json reply = request(dispatch, "notification", "show", {{"title", "flood " + std::to_string(i)}});
        if (reply.contains("deferred"))
            deferred.push_back(reply);
        else if (reply == error("ERATE", "too many notifications: at most 10 within 10 seconds"))
            ++refused;
        else
            QFAIL(reply.dump().c_str());
    }
    QCOMPARE(deferred.size(), Kavri::NotificationRate::Burst);
    // With a burst of ten, 990 of the 1000 calls must be refused.
    QCOMPARE(refused, 1000 - int(Kavri::NotificationRate::Burst));
    // Being admitted is not enough: each of the ten must also get an id from the service.
    for (const json &reply : deferred)
        QVERIFY(answerTo(reply, answers).contains("data"));
    QVERIFY(settlesAt(int(Kavri::NotificationRate::Burst)));
}

// The service reports every application's notifications; the page hears
// of its own only, and cannot close another's.
void TestNotificationModule::othersNotificationsAreNotPushed()
{
    if (mode() != QLatin1String("dunst"))
        QSKIP("needs KAVRI_TEST_NOTIFICATIONS=dunst");
    WebEventDispatch dispatch(nullptr);
    dispatch.addEventModule(new Kavri::NotificationModule, Kavri::Ownership::ViewOwns);
    QSignalSpy pushes(&dispatch, &WebEventDispatch::signalToWeb);

    // Goes to the service directly, past the module, so the notification belongs to another sender
    // although the same process sends it.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The casts matter, as D-Bus checks argument types: the replaced id is unsigned, the timeout
    // signed. The "default" action gives the dunstctl call below something to invoke.
    call << QStringLiteral("another") << uint(0) << QString() << QStringLiteral("Not the page's") << QString()
         << QStringList{QStringLiteral("default"), QString()} << QVariantMap() << int(-1);
    const QDBusReply<uint> other = QDBusConnection::sessionBus().call(call);
    QVERIFY(other.isValid());
    QVERIFY(settlesAt(1));
    // The id is real and on display, yet the module answers as if it did not exist, because it did
    // not create it.
    QCOMPARE(request(dispatch, "notification", "close", {{"id", other.value()}}),
             error("ENOENT", "no such notification: " + std::to_string(other.value())));
    // Still one: the refused close did not reach the other application's notification.
    QVERIFY(settlesAt(1));

    // Invokes the other notification's action and then closes it, the two events that would be
    // pushed if it were the page's own.
    dunstctl({QStringLiteral("action"), QStringLiteral("0")});
    dunstctl({QStringLiteral("close")});
    QVERIFY(settlesAt(0));
    // A wrong push could arrive after dunst's list is already empty, so the event loop runs a
    // little longer before the count.
    QTest::qWait(300);
    // Counts pushes of whatever event, not just "action" and "closed".
    QCOMPARE(pushes.count(), 0);
}

// Without a notification service every show() says so.
void TestNotificationModule::withoutAService()
{
    if (mode() != QLatin1String("none"))
        QSKIP("needs KAVRI_TEST_NOTIFICATIONS=none");
    WebEventDispatch dispatch(nullptr);
    dispatch.addEventModule(new Kavri::NotificationModule, Kavri::Ownership::ViewOwns);
    QSignalSpy answers(&dispatch, &WebEventDispatch::replyToWeb);
    const json reply = request(dispatch, "notification", "show", {{"title", "Anyone there?"}});
    // answerTo() returns a reply that is not deferred as it is, so the test accepts the error
    // directly or later, within its 10 second limit.
    QCOMPARE(answerTo(reply, answers), error("EUNAVAILABLE", "the desktop has no notification service"));
}

KAVRI_TEST_MAIN(TestNotificationModule)
#include "tst_notificationmodule.moc"
