// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Who may use the desktop services, in a real page: the application's own
// document (qrc:) gets each of them; a document the bridge answers because
// the host allowed its origin gets none, as if they were not there; a
// foreign document gets nothing from the bridge at all.

#include <kavri/notificationmodule.h>
#include <kavri/singleinstance.h>
#include <kavri/traymodule.h>
#include <kavri/webengineview.h>

#include "../security/pageserver.h"
#include "../security/pagewait.h"
#include "kavritest.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <map>
#include <memory>

namespace {

// A resource that cannot be opened gives an empty array, not a failure here. A wrong path then
// shows only later, as a served page or script without content.
QByteArray resource(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QUrl Own(QStringLiteral("qrc:/desktopgrants/own.html"));

} // namespace

// All page loading happens once, in initTestCase(), which stores what each document was told. The
// rows of grants() only look up these stored replies, so they do not depend on each other or touch
// the view.
class TestDesktopGrants : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void grants_data();
    void grants();

private:
    json visit(const QUrl &url);

    // Both servers serve the same page and scripts. They differ in that only this one's origin is
    // passed to allowOrigin(), so different replies come from the origin and not from the content.
    KavriTest::PageServer allowed;
    KavriTest::PageServer foreign;
    std::unique_ptr<WebEngineView> view;
    std::unique_ptr<Kavri::SingleInstance> instance;
    // The replies each document got, by its name.
    std::map<QString, json> replies;
};

// Loads url and waits for the page to report through its title: the word "report", a space, then
// JSON with the document's address under "href" and its replies under "replies".
json TestDesktopGrants::visit(const QUrl &url)
{
    view->setUrl(url);
    json report;
    const bool arrived = KavriTest::waitUntil([&] {
        const QString title = view->title();
        if (!title.startsWith(QLatin1String("report ")))
            return false;
        // Seven characters are the length of the "report " prefix; the rest of the title is the
        // JSON.
        report = json::parse(title.mid(7).toStdString());
        // One view loads the documents in turn, so the title may still be the previous document's.
        // Comparing the address keeps an old report from being taken for the new one.
        return report.value("href", "") == url.toString().toStdString();
    });
    if (!arrived)
        qWarning("no report from %s; the title is %s", qPrintable(url.toString()), qPrintable(view->title()));
    return report.value("replies", json());
}

void TestDesktopGrants::initTestCase()
{
    QVERIFY(allowed.isListening() && foreign.isListening());
    // Cutting the prefix turns the channel script's resource address into a relative one. Loaded
    // from /page.html, qwebchannel.js then resolves to the /qwebchannel.js served below.
    const QByteArray page = resource(QStringLiteral(":/desktopgrants/own.html")).replace("qrc:///qtwebchannel/", "");
    for (KavriTest::PageServer *server : {&allowed, &foreign}) {
        server->page(QStringLiteral("/qwebchannel.js"), resource(QStringLiteral(":/qtwebchannel/qwebchannel.js")),
                     "text/javascript");
        server->page(QStringLiteral("/probe.js"), resource(QStringLiteral(":/desktopgrants/probe.js")), "text/javascript");
        server->page(QStringLiteral("/page.html"), page);
    }

    view = std::make_unique<WebEngineView>(Own);
    // The foreign document must load to show what it gets.
    view->setNavigationRestricted(false);
    view->allowOrigin(allowed.url(QStringLiteral("/")));
    // Each service for the application's own documents only.
    const QList<QUrl> own{QUrl(QStringLiteral("qrc:/"))};
    // The instance is only created, never started: the test needs just its module for the page.
    instance = std::make_unique<Kavri::SingleInstance>(QStringLiteral("kavri-test/grants"));
    view->addEventModule(new Kavri::NotificationModule, Kavri::Ownership::ViewOwns, own);
    view->addEventModule(new Kavri::TrayModule, Kavri::Ownership::ViewOwns, own);
    view->addEventModule(instance->createModule(), Kavri::Ownership::ViewOwns, own);
    view->resize(400, 300);
    view->show();

    // The keys are the values of the "document" column in grants_data(); a new document needs
    // both.
    replies["own"] = visit(Own);
    replies["allowed"] = visit(allowed.url(QStringLiteral("/page.html")));
    replies["foreign"] = visit(foreign.url(QStringLiteral("/page.html")));
}

void TestDesktopGrants::cleanupTestCase()
{
    // The view must go first, with the modules it owns, while the instance that created one of
    // them still exists. Member destruction would run the other way, as instance is declared after
    // view.
    view.reset();
}

// Makes nine rows, three services for each of three documents. Replies travel as serialised JSON
// in byte arrays and are parsed again in grants().
void TestDesktopGrants::grants_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("service");
    QTest::addColumn<QByteArray>("reply");
    json start = json::object();
    for (const QString &argument : QCoreApplication::arguments())
        start["arguments"].push_back(argument.toStdString());
    start["directory"] = QDir::currentPath().toStdString();
    // Ordered like names and events below, and like the replies in the page's report. The ENOENT
    // counts as granted: only the notification module itself could look for id 0, while a refused
    // page gets "unknown-module".
    const json granted[] = {
        {{"code", "ENOENT"}, {"error", "no such notification: 0"}},
        json::object(),
        {{"data", start}},
    };
    const char *names[] = {"notification", "tray", "instance"};
    const char *events[] = {"close", "hide", "start"};
    for (int service = 0; service < 3; ++service) {
        const std::string name = names[service];
        // This refusal repeats the module and event asked for, so it is built for each service.
        // The foreign document's refusal names neither and is the same for all three.
        const json unknown = {{"code", "unknown-module"}, {"error", "can't find module handler"},
                              {"event", events[service]}, {"module", name}};
        QTest::newRow((name + " granted to the application's own document").c_str())
            << QStringLiteral("own") << service << QByteArray::fromStdString(granted[service].dump());
        QTest::newRow((name + " refused to an allowed origin it was not granted to").c_str())
            << QStringLiteral("allowed") << service << QByteArray::fromStdString(unknown.dump());
        QTest::newRow((name + " refused to a foreign document").c_str())
            << QStringLiteral("foreign") << service
            << QByteArrayLiteral("{\"code\":\"origin-not-allowed\",\"error\":\"origin not allowed\"}");
    }
}

void TestDesktopGrants::grants()
{
    QFETCH(QString, document);
    QFETCH(int, service);
    QFETCH(QByteArray, reply);
    // A name without stored replies yields a null value here, which the array check below reports
    // as a failed row.
    const json &got = replies[document];
    QVERIFY2(got.is_array() && got.size() == 3, got.dump().c_str());
    QCOMPARE(got.at(std::size_t(service)), json::parse(reply.toStdString()));
}

KAVRI_TEST_MAIN(TestDesktopGrants)
#include "tst_desktopgrants.moc"
