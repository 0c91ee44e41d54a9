// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// What a page gets of the desktop beyond the bridge, by default: external
// programs, the system browser, native dialogs, permissions, the
// application's files. The application is served on 127.0.0.1, foreign pages
// by a second server under the name localhost (another site); every
// document reports through its title or to its parent frame. A control row
// with the protection off (a plain QWebEngineView, or the check switched
// off) shows that each probe sees what it looks for.
#include <kavri/webengineview.h>

#include "kavritest.h"
#include "pagescript.h"
#include "pageserver.h"
#include "pagewait.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMessageBox>
#include <QWebEnginePage>
#include <QWebEngineHistory>
#include <QWebEngineView>

#include <memory>

namespace {

using KavriTest::PageServer;
using KavriTest::PageTimeout;
using KavriTest::waitUntil;

// A link over the whole page, so that a click anywhere follows it.
QByteArray linkPage(const QUrl &to, const QByteArray &target = QByteArray())
{
    // The target text is inserted as it stands, so it has to bring its own leading space, as in "
    // target=\"_blank\"". The onclick handler doesn't cancel the click: the title turns to
    // "clicked" and the link is still followed, so a test can tell a click that arrived from what
    // the navigation then did.
    return "<!DOCTYPE html><title>ready</title><a href=\"" + to.toEncoded() + "\"" + target
         + " onclick=\"document.title = 'clicked'\" style=\"display:block;width:100%;height:100vh\">go</a>";
}

// Leaves its outcome in the constant result and does nothing with it: whoever appends to the
// script decides where it goes, to the title or to the parent frame. Answered by DialogAnswerer it
// reads done [true,"typed"]; with every dialog suppressed it reads done [false,null].
const QByteArray DialogScript = "alert('a'); const c = confirm('b'); const p = prompt('c', 'd');"
                                "const result = 'done ' + JSON.stringify([c, p]);";

// The title changes only when both answers are in, so a test that sees "permissions " has the full
// report. Error code 1 is the geolocation standard's refusal; other codes are reported as "error"
// with their number, so that a position that merely could not be found doesn't pass for a denied
// one.
const QByteArray PermissionScript =
    "<script>const got = {};"
    "function done(key, value) { got[key] = value;"
    " if (Object.keys(got).length === 2) document.title = 'permissions ' + JSON.stringify(got); }"
    "navigator.geolocation.getCurrentPosition(() => done('geolocation', 'granted'),"
    " e => done('geolocation', e.code === 1 ? 'denied' : 'error ' + e.code));"
    "Notification.requestPermission().then(p => done('notification', p));</script>";

// A failed load counts as an answer like a successful one, so the report comes in either case,
// once both keys are there. The same page serves as a main document, which writes its own title,
// and as a frame, which has to hand the text to its parent.
const QByteArray ResourcePage =
    "<!DOCTYPE html><title>loading</title><script>const got = {};"
    "function done(key, value) { got[key] = value; if (Object.keys(got).length < 2) return;"
    " const text = 'resources ' + JSON.stringify(got);"
    " if (top === window) document.title = text; else parent.postMessage(text, '*'); }</script>"
    "<script src=\"qrc:///kavri/kavri.js\" onload=\"done('script', true)\" onerror=\"done('script', false)\"></script>"
    "<img src=\"qrc:/safedefaults/pixel.svg\" onload=\"done('image', true)\" onerror=\"done('image', false)\">";

// Frames report here; the page puts the report in its title.
QByteArray framingPage(const QUrl &frame)
{
    // The listener is in place before the iframe element is parsed, so a frame that reports at
    // once is still heard.
    return "<!DOCTYPE html><title>loading</title><script>"
           "addEventListener('message', e => { document.title = e.data; });</script>"
           "<iframe src=\"" + frame.toEncoded() + "\"></iframe>";
}

// The title must be known to begin with the prefix: text that isn't a JSON object gives an empty
// object, whose missing values read as false or as an empty string, just like a real refusal.
QJsonObject reportIn(const QString &title, const QString &prefix)
{
    return QJsonDocument::fromJson(title.mid(prefix.size()).toUtf8()).object();
}

// The names of the windows the X server shows.
QString windowNames()
{
    // The -tree listing puts each window's name in double quotes, which DialogAnswerer relies on.
    // If the program can't be started or takes longer than five seconds, the result is a null
    // string, and no title is then found on screen.
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    if (!xwininfo.waitForFinished(5000))
        return QString();
    return QString::fromUtf8(xwininfo.readAllStandardOutput());
}

} // namespace

// Stands in for the desktop's programs (QDesktopServices::setUrlHandler).
class Desktop : public QObject
{
    Q_OBJECT
public:
    // In the order of the calls, repeats included, so that a test can also tell one launch from
    // two. Emptied by cleanup() after each row.
    QList<QUrl> opened;

public Q_SLOTS:
    // Called by its name, given as "open" to setUrlHandler(): it has to stay a slot of that name
    // with a single QUrl argument.
    void open(const QUrl &url) { opened << url; }
};

// Answers every dialog that opens: Ok, and "typed" in a prompt. Records the
// title each one had on screen.
class DialogAnswerer : public QObject
{
public:
    // One entry for each dialog that was exposed, whether or not the X server listed it. An empty
    // list is what proves that a page opened none.
    QStringList titles;
    // The part of titles that windowNames() confirmed, in the same order.
    QStringList titlesOnScreen;

    DialogAnswerer()
    {
        // A timer does this because a modal dialog holds up the code that opened it. Its own event
        // loop still delivers timeouts, so the answer can come from there.
        connect(&poll, &QTimer::timeout, this, [this] { answer(); });
        poll.start(50);
    }

private:
    void answer()
    {
        QWidget *dialog = QApplication::activeModalWidget();
        // Waiting for exposure below runs the event loop, in which the timer fires again. Without
        // the flag a nested call would answer the same dialog and record its title twice, and the
        // count of three in dialogs() would no longer hold.
        if (busy || !dialog)
            return;
        busy = true;
        // A dialog that isn't exposed in time goes unrecorded but is answered all the same, so
        // that the page doesn't stay blocked in its script.
        if (QTest::qWaitForWindowExposed(dialog, 5000)) {
            titles << dialog->windowTitle();
            // The quotes make it a match of the whole name: a window whose longer name merely
            // contains the title doesn't count.
            if (windowNames().contains(QLatin1Char('"') + dialog->windowTitle() + QLatin1Char('"')))
                titlesOnScreen << dialog->windowTitle();
        }
        if (auto *input = qobject_cast<QInputDialog *>(dialog)) {
            // Differs from the prompt's default "d", so the page's result shows that the text came
            // from this dialog and not from a default.
            input->setTextValue(QStringLiteral("typed"));
            input->accept();
        } else if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->accept();
        } else {
            // Neither a prompt nor a message box: closed, so that an unexpected dialog can't hold
            // up the test.
            dialog->close();
        }
        busy = false;
    }

    QTimer poll;
    // Set while answer() is at work, since that can be entered again from its own wait.
    bool busy = false;
};

// Each row builds its view with open(), sets off one action in the page and judges it by three
// records: the title, the URLs handed to the desktop and the requests the servers received. Since
// many rows expect that nothing happens, they first wait for the attempt to end; an immediate look
// would pass before the page had tried anything.
class TestSafeDefaults : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void externalPrograms_data();
    void externalPrograms();
    void navigation_data();
    void navigation();
    void noWayBackIntoTheApplication_data();
    void noWayBackIntoTheApplication();
    void dialogs_data();
    void dialogs();
    void permissions_data();
    void permissions();
    void applicationResources_data();
    void applicationResources();

private:
    // "kavri": a WebEngineView as it comes; "unrestricted": one with
    // navigation unrestricted, so that foreign pages load in it; "host" and
    // "host unrestricted": the same on a page of the host's; "plain": a
    // QWebEngineView without Kavri.
    void open(const QString &kind, const QUrl &url);
    // Loads a foreign page in the view, as a host may.
    void show(const QUrl &url, const QString &title);
    // Clicks into the view until done() holds, and returns whether it came to hold.
    bool clickUntil(const std::function<bool()> &done);
    // Whether the page answers a script: what the engine had been asked
    // before, it has handled by then. A refused action is judged after this,
    // not after a grace period.
    bool pageAnswers();
    // Until a window the page opened has been taken and let go again.
    bool windowSettled(const std::shared_ptr<int> &windows);
    std::shared_ptr<int> watchWindows();

    PageServer app;
    PageServer foreign;
    Desktop desktop;
    // The row's view, made by open() and destroyed by cleanup(). It is a WebEngineView for every
    // kind but "plain", so the casts in the tests are valid only in rows of the other kinds.
    std::unique_ptr<QWebEngineView> view;
};

// Sets up what all rows share. The servers get most of their pages under the same path on both
// sides, so that a row for the application and one for a foreign page differ in the origin and not
// in the content.
void TestSafeDefaults::initTestCase()
{
    QVERIFY(app.isListening());
    QVERIFY(foreign.isListening());
    QDesktopServices::setUrlHandler(QStringLiteral("kavritest"), &desktop, "open");
    // Links to another site are http: too. With this handler they end up in desktop.opened instead
    // of starting the system's browser.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &desktop, "open");

    // The clicked link carries --help, the script in externalPrograms() --script, so the recorded
    // URL tells which of them got through.
    const QUrl run(QStringLiteral("kavritest://run?payload=--help"));
    app.page(QStringLiteral("/external"), linkPage(run));
    foreign.page(QStringLiteral("/external"), linkPage(run));
    app.page(QStringLiteral("/home"), "<!DOCTYPE html><title>home</title>");
    app.page(QStringLiteral("/other"), "<!DOCTYPE html><title>other</title>");
    app.page(QStringLiteral("/link"), linkPage(foreign.localhostUrl(QStringLiteral("/page"))));
    app.page(QStringLiteral("/blank"), linkPage(foreign.localhostUrl(QStringLiteral("/page")), " target=\"_blank\""));
    app.page(QStringLiteral("/inside"), linkPage(app.url(QStringLiteral("/other"))));
    foreign.page(QStringLiteral("/page"), "<!DOCTYPE html><title>foreign</title>");

    // Empty of script: dialogs() runs the script itself once the page is ready.
    app.page(QStringLiteral("/dialogs"), "<!DOCTYPE html><title>ready</title>");
    foreign.page(QStringLiteral("/dialogs"), "<!DOCTYPE html><title>ready</title>");
    // runJavaScript() on the page runs in the main frame, so a frame has to bring the script along
    // and start it on load.
    foreign.page(QStringLiteral("/dialogframe"),
                 "<!DOCTYPE html><script>onload = () => { " + DialogScript + " parent.postMessage(result, '*'); };</script>");
    app.page(QStringLiteral("/framed-dialogs"), framingPage(foreign.localhostUrl(QStringLiteral("/dialogframe"))));

    app.page(QStringLiteral("/resources"), ResourcePage);
    foreign.page(QStringLiteral("/resources"), ResourcePage);
    app.page(QStringLiteral("/framed-resources"), framingPage(foreign.localhostUrl(QStringLiteral("/resources"))));
}

void TestSafeDefaults::cleanup()
{
    // The view goes first, so that its page is gone when the records are emptied for the next row.
    view.reset();
    desktop.opened.clear();
    app.received.clear();
    foreign.received.clear();
}

void TestSafeDefaults::cleanupTestCase()
{
    // The handlers refer to desktop, a member of this object, and have to be withdrawn while it
    // exists.
    QDesktopServices::unsetUrlHandler(QStringLiteral("kavritest"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

void TestSafeDefaults::open(const QString &kind, const QUrl &url)
{
    if (kind == QLatin1String("plain")) {
        view = std::make_unique<QWebEngineView>();
        view->load(url);
    } else {
        // The start and the end of the kind are read separately: "host unrestricted" matches both
        // tests and gets a page of the host's as well as free navigation. With a null page the
        // view is left to provide its own.
        auto kavri = std::make_unique<WebEngineView>(kind.startsWith(QLatin1String("host")) ? new QWebEnginePage : nullptr,
                                                     url);
        if (kind.endsWith(QLatin1String("unrestricted")))
            kavri->setNavigationRestricted(false);
        view = std::move(kavri);
    }
    // Large enough for the point (100, 100) that clickUntil() hits to lie on the link.
    view->resize(640, 480);
    view->show();
}

void TestSafeDefaults::show(const QUrl &url, const QString &title)
{
    // This load's end, not that of one still under way before it.
    bool finished = false;
    // Set once and never taken back: a later loadFinished under another URL doesn't undo it.
    const QMetaObject::Connection watch = connect(view->page(), &QWebEnginePage::loadFinished, this, [&] {
        finished = finished || view->url() == url;
    });
    view->load(url);
    const bool loaded = waitUntil([&] { return finished; });
    // The lambda refers to local variables, so the connection may not outlive this call. It is cut
    // before QVERIFY, which returns from the function on failure.
    disconnect(watch);
    QVERIFY(loaded);
    QCOMPARE(view->url(), url);
    // The title can reach the view after the load has finished, hence a wait of its own.
    QVERIFY2(waitUntil([&] { return view->title() == title; }), qPrintable(view->title()));
}

bool TestSafeDefaults::clickUntil(const std::function<bool()> &done)
{
    if (!QTest::qWaitForWindowExposed(view.get()))
        return false;
    // The first clicks may come before the page takes input.
    for (int click = 0; click < 40 && !done(); ++click) {
        // The engine takes its input in a child widget, which the view names as its focus proxy; a
        // click sent to the view itself would not get there.
        QWidget *target = view->focusProxy() ? view->focusProxy() : view.get();
        // done() is asked before each click, so no further click follows once the effect is seen.
        // Tests that expect exactly one opened URL depend on that.
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(100, 100));
        waitUntil(done, 500);
    }
    return done();
}

bool TestSafeDefaults::pageAnswers()
{
    // Only the script's own true counts; an empty result converts to false.
    return KavriTest::runScript(view->page(), QStringLiteral("true"), PageTimeout).toBool();
}

// Counts the pages made for the page's new windows that are still there, and
// (negatively) the ones made at all: -1 while none came yet.
std::shared_ptr<int> TestSafeDefaults::watchWindows()
{
    // Shared by the caller, the watcher and the lambdas below. Windows may be destroyed along with
    // the view in cleanup(), after the test function has returned, and the count must still exist
    // then.
    auto windows = std::make_shared<int>(-1);
    class Watch : public QObject
    {
    public:
        explicit Watch(std::shared_ptr<int> windows, QObject *parent) : QObject(parent), windows(std::move(windows)) {}
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::ChildAdded) {
                QObject *child = static_cast<QChildEvent *>(event)->child();
                // The first window lifts the count from -1 to 0 and then to 1; its end brings it
                // back to 0. So 0 means that at least one came and all are gone, and -1 can't be
                // mistaken for it.
                if (*windows < 0)
                    *windows = 0;
                ++*windows;
                // When ChildAdded arrives the child may be constructed only as far as its QObject
                // part, so nothing beyond QObject is used of it here.
                connect(child, &QObject::destroyed, this, [w = windows] { --*w; });
            }
            return QObject::eventFilter(watched, event);
        }
        std::shared_ptr<int> windows;
    };
    // The watcher is itself a child of the page. It is constructed before the filter is installed,
    // so its own ChildAdded isn't counted. The page owns it.
    view->page()->installEventFilter(new Watch(windows, view->page()));
    return windows;
}

bool TestSafeDefaults::windowSettled(const std::shared_ptr<int> &windows)
{
    // A window that hasn't come yet leaves the count at -1 and the wait goes on. The script that
    // follows lets the engine finish what the window had set off.
    return waitUntil([windows] { return *windows == 0; }) && pageAnswers();
}

void TestSafeDefaults::externalPrograms_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("foreignPage");
    QTest::addColumn<bool>("allowScheme");
    QTest::addColumn<bool>("click");
    QTest::addColumn<bool>("launched");

    // This row meets all the conditions: an allowed scheme, the application's own page and a
    // click. The three after it each take one away, and none of them may launch.
    QTest::newRow("allowed scheme, clicked in the application") << "kavri" << false << true << true << true;
    QTest::newRow("scheme not allowed") << "kavri" << false << false << true << false;
    QTest::newRow("allowed scheme, clicked in a foreign page") << "unrestricted" << true << true << true << false;
    QTest::newRow("allowed scheme, no click") << "kavri" << false << true << false << false;
    QTest::newRow("a page of the host's, scheme not allowed") << "host" << false << false << true << false;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Qt 5 asks a page of the host's nothing before it starts the program.
    QTest::newRow("a page of the host's, allowed scheme, foreign page")
        << "host unrestricted" << true << true << true << false;
#endif
    // Launches although no scheme was allowed, which shows that click and handler work where
    // nothing intervenes.
    QTest::newRow("control: a plain QWebEngineView") << "plain" << false << false << true << true;
}

void TestSafeDefaults::externalPrograms()
{
    QFETCH(QString, kind);
    QFETCH(bool, foreignPage);
    QFETCH(bool, allowScheme);
    QFETCH(bool, click);
    QFETCH(bool, launched);

    // Foreign rows start on the application's page as well: the view gets the application's URL
    // first, and the foreign page is loaded into it afterwards.
    open(kind, app.url(QStringLiteral("/external")));
    if (allowScheme)
        static_cast<WebEngineView *>(view.get())->allowExternalScheme(QStringLiteral("kavritest"));
    QVERIFY(waitUntil([this] { return view->title() == QLatin1String("ready"); }));
    if (foreignPage)
        show(foreign.localhostUrl(QStringLiteral("/external")), QStringLiteral("ready"));

    // The navigation to the scheme ends, launched or not, before the page
    // answers again; the rows that launch show that this is late enough.
    QSignalSpy ended(view->page(), &QWebEnginePage::loadFinished);
    if (click)
        QVERIFY(clickUntil([this] { return view->title() == QLatin1String("clicked"); }));
    else
        view->page()->runJavaScript(QStringLiteral("location.href = 'kavritest://run?payload=--script'"));
    QVERIFY(waitUntil([&ended] { return !ended.isEmpty(); }));
    QVERIFY(pageAnswers());

    if (launched) {
        QVERIFY(!desktop.opened.isEmpty());
        // Only the first entry is compared, since more than one click may have gone into the page.
        QCOMPARE(desktop.opened.first(), QUrl(QStringLiteral("kavritest://run?payload=--help")));
    } else {
        QCOMPARE(desktop.opened, QList<QUrl>());
    }
}

void TestSafeDefaults::navigation_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("path");
    // Run in the page; empty: click into it.
    QTest::addColumn<QString>("script");
    // Where the navigation went: "browser", "view" or "nowhere".
    QTest::addColumn<QString>("outcome");

    // The servers listen before any data function runs, so the port in this URL is already the
    // final one.
    const QString foreignPage = foreign.localhostUrl(QStringLiteral("/page")).toString();
    QTest::newRow("link to another site, clicked") << "kavri" << "/link" << QString() << "browser";
    QTest::newRow("target=_blank link, clicked") << "kavri" << "/blank" << QString() << "browser";
    QTest::newRow("script navigation, no click")
        << "kavri" << "/home" << QStringLiteral("location.href = '%1'").arg(foreignPage) << "nowhere";
    QTest::newRow("window.open, no click")
        << "kavri" << "/home" << QStringLiteral("window.open('%1')").arg(foreignPage) << "nowhere";
    // A fourth outcome, "inside": the link is followed in the view, and the desktop hears nothing
    // of it.
    QTest::newRow("a link within the application, clicked") << "kavri" << "/inside" << QString() << "inside";
    QTest::newRow("unrestricted: link to another site, clicked") << "unrestricted" << "/link" << QString() << "view";
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Qt 5 lets the navigation of a page it does not own start: the view
    // turns it back (see tst_originguard).
    QTest::newRow("a page of the host's: link to another site, clicked") << "host" << "/link" << QString() << "browser";
    QTest::newRow("a page of the host's: script navigation")
        << "host" << "/home" << QStringLiteral("location.href = '%1'").arg(foreignPage) << "nowhere";
#endif
}

void TestSafeDefaults::navigation()
{
    QFETCH(QString, kind);
    QFETCH(QString, path);
    QFETCH(QString, script);
    QFETCH(QString, outcome);

    open(kind, app.url(path));
    QVERIFY(waitUntil([this] { return view->title() == QLatin1String("ready") || view->title() == QLatin1String("home"); }));
    const QUrl target = foreign.localhostUrl(QStringLiteral("/page"));
    // Judged by the server's record and not by the view: a request that went out counts as loaded
    // even if the page was never shown.
    const auto loaded = [this] { return foreign.received.contains(QStringLiteral("/page")); };
    // What ends the refused attempt: the main frame's navigation, or the
    // window the page opened.
    QSignalSpy ended(view->page(), &QWebEnginePage::loadFinished);
    // Watcher and spy are both in place before the action, so that an attempt that ends quickly
    // isn't missed.
    const std::shared_ptr<int> windows = watchWindows();
    // A new window leaves the main frame where it is, and no loadFinished would come from there;
    // these rows wait for the window to go instead.
    const bool opensWindow = path == QLatin1String("/blank") || script.startsWith(QLatin1String("window.open"));
    const auto attemptEnded = [&] {
        return opensWindow ? windowSettled(windows) : waitUntil([&ended] { return !ended.isEmpty(); }) && pageAnswers();
    };

    if (script.isEmpty()) {
        // Any sign of the click ends the clicking: the changed title, a URL at the desktop or a
        // request at the foreign server.
        QVERIFY(clickUntil([&] {
            return view->title() != QLatin1String("ready") || !desktop.opened.isEmpty() || loaded();
        }));
    } else {
        view->page()->runJavaScript(script);
    }

    if (outcome == QLatin1String("browser")) {
        QVERIFY(waitUntil([this] { return !desktop.opened.isEmpty(); }));
        // The whole list is compared: the browser has to get the target once, and nothing else.
        QCOMPARE(desktop.opened, QList<QUrl>({target}));
        QVERIFY(attemptEnded());
        QVERIFY(!loaded());
        // The port tells the two servers apart, so this holds if the view is still on the
        // application's server.
        QCOMPARE(view->url().port(), app.url(QStringLiteral("/")).port());
    } else if (outcome == QLatin1String("view")) {
        QVERIFY(waitUntil([this] { return view->title() == QLatin1String("foreign"); }));
        QCOMPARE(desktop.opened, QList<QUrl>());
    } else if (outcome == QLatin1String("inside")) {
        QVERIFY(waitUntil([this] { return view->title() == QLatin1String("other"); }));
        QCOMPARE(desktop.opened, QList<QUrl>());
    } else {
        // Has to precede the checks below, which would all hold before the script had run.
        QVERIFY(attemptEnded());
        QCOMPARE(desktop.opened, QList<QUrl>());
        QVERIFY(!loaded());
        QCOMPARE(view->title(), QStringLiteral("home"));
    }
}

void TestSafeDefaults::noWayBackIntoTheApplication_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("checkOff");

    // Each target has a control row in which the same navigation succeeds; without it, a bounce
    // that could not work at all would look like a blocked one.
    QTest::newRow("to the application's URL with a query") << "app" << false;
    QTest::newRow("to qrc: with a query") << "qrc" << false;
    QTest::newRow("control: to the application's URL, check switched off") << "app" << true;
    QTest::newRow("control: to qrc:, check switched off") << "qrc" << true;
}

void TestSafeDefaults::noWayBackIntoTheApplication()
{
    QFETCH(QString, target);
    QFETCH(bool, checkOff);

    // Unrestricted, because the foreign page has to load in the view before it can try to return.
    open(QStringLiteral("unrestricted"), app.url(QStringLiteral("/home")));
    auto *kavri = static_cast<WebEngineView *>(view.get());
    if (checkOff)
        kavri->setOriginCheckEnabled(false);
    QVERIFY(waitUntil([this] { return view->title() == QLatin1String("home"); }));
    show(foreign.localhostUrl(QStringLiteral("/page")), QStringLiteral("foreign"));

    const bool toApp = target == QLatin1String("app");
    // The query sets the forbidden request apart from the view's first load of /home, which is
    // already in app.received.
    const QString bounce = toApp ? app.url(QStringLiteral("/home?bounce=1")).toString()
                                 : QStringLiteral("qrc:/safedefaults/app.html?bounce=1");
    const QString landed = toApp ? QStringLiteral("home") : QStringLiteral("qrc app");
    QSignalSpy loads(view->page(), &QWebEnginePage::loadFinished);
    view->page()->runJavaScript(QStringLiteral("location.href = '%1'").arg(bounce));
    // The control row is done once the target's title appears; there is no blocked entry to reload
    // or to step back to.
    if (checkOff) {
        QVERIFY(waitUntil([&] { return view->title() == landed; }));
        return;
    }
    // The engine shows an error page under the blocked URL: reloading it,
    // or stepping back to it, must not load it either. Each step is over
    // when its load has finished and the page answers.
    const std::function<void()> steps[] = {
        [] {},
        [this] { view->reload(); },
        [this, &loads] {
            // Back lands wherever the engine's history takes it (it skips
            // entries a script made); then straight to the blocked entry.
            QWebEngineHistory *history = view->page()->history();
            // Kept as a copy, since stepping back changes the current item.
            const QWebEngineHistoryItem blocked = history->currentItem();
            view->back();
            QVERIFY(waitUntil([&] { return !loads.isEmpty(); }));
            // Makes sure the view really left the blocked entry; otherwise going to it would show
            // nothing new.
            QVERIFY(history->currentItem().url() != blocked.url());
            // Drops the end of the step back, so that the loop waits for the load that goToItem()
            // starts.
            loads.clear();
            history->goToItem(blocked);
        },
    };
    for (const auto &step : steps) {
        step();
        QVERIFY(waitUntil([&loads] { return !loads.isEmpty(); }));
        // Each step has to be matched by a load of its own; a leftover signal would end the next
        // wait too early.
        loads.clear();
        QVERIFY(pageAnswers());
        QVERIFY2(view->title() != landed, qPrintable(view->title()));
        // Checked besides the title, as the request must not even reach the application's server.
        // For the qrc: target, which no server sees, the title decides.
        QVERIFY(!app.received.contains(QStringLiteral("/home?bounce=1")));
    }
}

void TestSafeDefaults::dialogs_data()
{
    QTest::addColumn<QString>("kind");
    // "application", "foreign" or "frame": a foreign frame in the application's page.
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("shown");

    QTest::newRow("the application's page") << "kavri" << "application" << true;
    QTest::newRow("a foreign page") << "unrestricted" << "foreign" << false;
    QTest::newRow("a foreign frame in the application's page") << "kavri" << "frame" << false;
    QTest::newRow("control: a foreign page in a plain QWebEngineView") << "plain" << "foreign" << true;
}

void TestSafeDefaults::dialogs()
{
    QFETCH(QString, kind);
    QFETCH(QString, document);
    QFETCH(bool, shown);

    // Created before the view, since the framed page runs its dialogs as soon as it loads. It is
    // present in the refusing rows too: a dialog that opened there would be recorded, not left to
    // block the test.
    DialogAnswerer answerer;
    const bool framed = document == QLatin1String("frame");
    open(kind, app.url(framed ? QStringLiteral("/framed-dialogs") : QStringLiteral("/dialogs")));
    if (!framed) {
        QVERIFY(waitUntil([this] { return view->title() == QLatin1String("ready"); }));
        if (document == QLatin1String("foreign"))
            show(foreign.localhostUrl(QStringLiteral("/dialogs")), QStringLiteral("ready"));
        // The framed page needs no such line: the framing page puts the frame's message in the
        // title.
        view->page()->runJavaScript(QString::fromLatin1(DialogScript + "document.title = result;"));
    }
    QVERIFY2(waitUntil([this] { return view->title().startsWith(QLatin1String("done ")); }), qPrintable(view->title()));

    if (!shown) {
        QCOMPARE(view->title(), QStringLiteral("done [false,null]"));
        // The result alone would not do: a dialog that was shown and then dismissed gives the page
        // the same false and null.
        QCOMPARE(answerer.titles, QStringList());
        return;
    }
    QCOMPARE(view->title(), QStringLiteral("done [true,\"typed\"]"));
    // One each for alert, confirm and prompt.
    QCOMPARE(answerer.titles.size(), 3);
    if (kind == QLatin1String("kavri")) {
        // The origin, as the user sees it on the dialog's window.
        QString origin = app.url(QStringLiteral("/")).toString();
        // The URL of "/" ends in a slash, which an origin doesn't have.
        origin.chop(1);
        QCOMPARE(answerer.titlesOnScreen, QStringList({origin, origin, origin}));
    }
}

void TestSafeDefaults::permissions_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("foreignPage");
    // Features the host's policy grants; "none": no policy set.
    QTest::addColumn<QString>("grants");
    QTest::addColumn<QString>("geolocation");
    QTest::addColumn<QString>("notification");

    // Without a policy the page is refused at once; the control row shows that a plain view leaves
    // the same requests open.
    QTest::newRow("application, no policy") << "kavri" << false << "none" << "denied" << "denied";
    QTest::newRow("application, notifications granted")
        << "kavri" << false << "notifications" << "denied" << "granted";
    // The policy would grant both features, so a denial here can only come from the check of the
    // origin before it.
    QTest::newRow("foreign page, everything granted")
        << "unrestricted" << true << "notifications geolocation" << "denied" << "denied";
    QTest::newRow("a page of the host's, foreign page, everything granted")
        << "host unrestricted" << true << "notifications geolocation" << "denied" << "denied";
    QTest::newRow("control: a plain QWebEngineView") << "plain" << false << "none" << QString() << QString();
}

void TestSafeDefaults::permissions()
{
    QFETCH(QString, kind);
    QFETCH(bool, foreignPage);
    QFETCH(QString, grants);
    QFETCH(QString, geolocation);
    QFETCH(QString, notification);

    // Servers of their own: the profile keeps answers per origin.
    PageServer home;
    PageServer other;
    home.page(QStringLiteral("/start"), "<!DOCTYPE html><title>start</title>");
    home.page(QStringLiteral("/permissions"), "<!DOCTYPE html><title>home</title>" + PermissionScript);
    other.page(QStringLiteral("/permissions"), "<!DOCTYPE html><title>foreign</title>" + PermissionScript);

    open(kind, home.url(foreignPage ? QStringLiteral("/start") : QStringLiteral("/permissions")));
    QList<std::pair<QUrl, QWebEnginePage::Feature>> asked;
    // What the engine asked the page, answered or not.
    int requested = 0;
    // Connected before the first wait lets the page load, so neither of the two requests can be
    // missed.
    connect(view->page(), &QWebEnginePage::featurePermissionRequested, this, [&requested] { ++requested; });
    if (grants != QLatin1String("none")) {
        static_cast<WebEngineView *>(view.get())
            ->setPermissionPolicy([&asked, grants](const QUrl &origin, QWebEnginePage::Feature feature) {
                // Recorded before the decision, so refused features are in the list too.
                asked.append({origin, feature});
                return (feature == QWebEnginePage::Notifications && grants.contains(QLatin1String("notifications")))
                    || (feature == QWebEnginePage::Geolocation && grants.contains(QLatin1String("geolocation")));
            });
    }
    if (foreignPage) {
        QVERIFY(waitUntil([this] { return view->title() == QLatin1String("start"); }));
        // Not through show(), which waits for a fixed title: the script may have replaced
        // "foreign" with its report by then.
        view->load(other.localhostUrl(QStringLiteral("/permissions")));
    }

    if (geolocation.isEmpty()) {
        // Without an answer the requests wait for ever, once both are asked.
        QVERIFY(waitUntil([&requested] { return requested == 2; }));
        // The page writes its report only when both answers have come, so the missing prefix means
        // that at least one is outstanding.
        QVERIFY2(!view->title().startsWith(QLatin1String("permissions ")), qPrintable(view->title()));
        return;
    }
    QVERIFY2(waitUntil([this] { return view->title().startsWith(QLatin1String("permissions ")); }),
             qPrintable(view->title()));
    const QJsonObject got = reportIn(view->title(), QStringLiteral("permissions "));
    QCOMPARE(got.value(QStringLiteral("geolocation")).toString(), geolocation);
    QCOMPARE(got.value(QStringLiteral("notification")).toString(), notification);
    if (foreignPage) {
        // Refused without asking: the host's policy never hears of a foreign origin, and so can't
        // grant it anything by mistake.
        QCOMPARE(asked.size(), 0);
    } else if (grants != QLatin1String("none")) {
        // Both features reach the policy, although the row grants only one of them.
        QCOMPARE(asked.size(), 2);
        for (const auto &request : asked)
            QCOMPARE(request.first, home.url(QStringLiteral("/")));
    }
}

void TestSafeDefaults::applicationResources_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("checkOff");
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("loaded");

    QTest::newRow("the application's page") << "unrestricted" << false << "application" << true;
    QTest::newRow("a foreign page") << "unrestricted" << false << "foreign" << false;
    QTest::newRow("a foreign frame in the application's page") << "unrestricted" << false << "frame" << false;
    QTest::newRow("a page of the host's, foreign page") << "host unrestricted" << false << "foreign" << false;
    // Shows that a foreign page can load both files once the check is off, so the refusals above
    // are the check's doing.
    QTest::newRow("control: a foreign page, check switched off") << "unrestricted" << true << "foreign" << true;
}

void TestSafeDefaults::applicationResources()
{
    QFETCH(QString, kind);
    QFETCH(bool, checkOff);
    QFETCH(QString, document);
    QFETCH(bool, loaded);

    const bool framed = document == QLatin1String("frame");
    open(kind, app.url(framed ? QStringLiteral("/framed-resources") : QStringLiteral("/resources")));
    // Switched off before the first wait, so that it already applies to all that the page loads.
    if (checkOff)
        static_cast<WebEngineView *>(view.get())->setOriginCheckEnabled(false);
    const auto reported = [this] { return view->title().startsWith(QLatin1String("resources ")); };
    QVERIFY2(waitUntil(reported), qPrintable(view->title()));
    if (document == QLatin1String("foreign")) {
        view->load(foreign.localhostUrl(QStringLiteral("/resources")));
        // The application's page has already left a title that begins with "resources ". Without
        // this wait the next one would be met by that old report.
        QVERIFY(waitUntil([this] { return view->url().host() == QLatin1String("localhost"); }));
        QVERIFY2(waitUntil(reported), qPrintable(view->title()));
    }
    const QJsonObject got = reportIn(view->title(), QStringLiteral("resources "));
    // The page reports only when it has both keys, so false stands for an error event and not for
    // a missing value.
    QCOMPARE(got.value(QStringLiteral("script")).toBool(), loaded);
    QCOMPARE(got.value(QStringLiteral("image")).toBool(), loaded);
}

KAVRI_TEST_MAIN(TestSafeDefaults)

#include "tst_safedefaults.moc"
