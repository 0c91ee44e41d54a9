// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// End to end in a real page: the page's script drives every measurement and
// reports its figures back through the channel. Each bridge figure has a raw
// QWebChannel twin carrying the same text, measured alternately in the same
// run, so the ratio is the bridge's own cost on top of its transport:
//   round trips  awaited msgToQt calls to an echo module / RawChannel.echo
//   deferred     awaited requests to a module that answers each on the
//                next event-loop turn, and to one that answers from a worker
//                thread / the same requests answered at once
//   menu gaps    the largest gap between the page's frames while a context
//                menu is open
//   in flight    many calls outstanding at once, then all awaited
//   pushes       EventModule::send bursts / RawChannel.push bursts, counted
//                and order-checked in the page; the host's own time per
//                push is reported beside the page's rate
//   host time    the GUI thread's processor time per request and per push
//   origin check awaited msgToQt calls with the view's origin check on and
//                switched off, in alternating blocks
// Run under a display (xvfb-run). Options: --repetitions N, --out FILE,
// --bytes N (one size only).

#include "echomodule.h"
#include "benchsupport.h"
#include "payload.h"

#include "bridge/channeltext.h"
#include "json/jsonwriter.h"

#include <kavri/eventmodule.h>
#include <kavri/webengineview.h>

#include <QtCore/QCommandLineParser>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtWebChannel/QWebChannel>
#include <QWebEnginePage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>

namespace {

using KavriTest::EchoModule;

double threadMicroseconds();

// The payload of a push: [sequence number, text], so the page can read the
// number from a fixed offset of either kind of push text without parsing it.
json pushData(int bytes)
{
    const json frame = {{"data", {0, ""}}, {"event", "tick"}, {"module", "echo"}};
    const std::size_t overhead = Kavri::writeJson(frame).size();
    return json::array({0, KavriBench::payloadText(std::size_t(bytes) > overhead ? bytes - overhead : 0)});
}

// The echo module's twin that answers on the next turn of the event loop.
class LaterEchoModule : public EventModule
{
public:
    LaterEchoModule() : EventModule("later") {}
    bool onMessage(const std::string &, json &parameter) override
    {
        auto reply = std::make_shared<DeferredReply>(DeferredReply::take(parameter));
        QTimer::singleShot(0, this, [reply, data = std::move(parameter["data"])] { reply->answer(data); });
        return true;
    }
};

// The same, answering from a thread of the global pool.
class WorkerEchoModule : public EventModule
{
public:
    WorkerEchoModule() : EventModule("worker") {}
    bool onMessage(const std::string &, json &parameter) override
    {
        auto reply = std::make_shared<DeferredReply>(DeferredReply::take(parameter));
        QThreadPool::globalInstance()->start(
            [reply, data = std::move(parameter["data"])] { reply->answer(data); });
        return true;
    }
};

// A context menu that closes itself a second after it was filled.
class SelfClosingMenuModule : public EventModule
{
public:
    SelfClosingMenuModule() : EventModule("menu") {}
    void contextMenu(const json &, QMenu *menu) override
    {
        menu->addAction(QStringLiteral("Stay"));
        QTimer::singleShot(1000, menu, [menu] { menu->close(); });
    }
};

} // namespace

// What a page can do with a plain QWebChannel and no bridge at all.
class RawChannel : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    QString echo(const QString &text) { return text; }

Q_SIGNALS:
    void push(const QString &text);
};

class BenchControl : public QObject
{
    Q_OBJECT
public:
    BenchControl(EchoModule *module, RawChannel *raw, int repetitions, int bytesFilter)
        : module(module), raw(raw), repetitions(repetitions), bytesFilter(bytesFilter)
    {
    }

    QByteArray results;
    bool failed = false;
    WebEngineView *view = nullptr;

Q_SIGNALS:
    void done();

public Q_SLOTS:
    int repetitionCount() { return repetitions; }

    QString requestText(int bytes) { return Kavri::writeChannelText(KavriBench::echoRequest(std::size_t(bytes))); }

    QString replyText(int bytes)
    {
        return Kavri::writeChannelText(json{{"data", KavriBench::echoRequest(std::size_t(bytes))["data"]}});
    }

    // The GUI thread's own processor time in microseconds: what the host
    // spends, without the time other processes take from it.
    double hostClock() { return threadMicroseconds(); }

    // Only the sizes asked for with --bytes, or all of them (0).
    int onlyBytes() { return bytesFilter; }

    // Emits count pushes of about `bytes` each, numbered from 0, in one burst,
    // and answers the host's time per push: writing the text and handing it
    // to the channel, which sends it on before the next one is written.
    double startPushes(const QString &kind, int bytes, int count)
    {
        auto found = pushes.find(bytes);
        if (found == pushes.end()) {
            Pushes p;
            p.data = pushData(bytes);
            // Everything after the number, so the raw side builds the bridge's text.
            const QString whole = Kavri::writeChannelText(
                json{{"data", p.data}, {"event", "tick"}, {"module", "echo"}});
            p.rawTail = whole.mid(whole.indexOf(QLatin1Char(',')));
            found = pushes.emplace(bytes, std::move(p)).first;
        }
        Pushes &p = found->second;
        const double start = threadMicroseconds();
        if (kind == QLatin1String("bridge")) {
            for (int i = 0; i < count; ++i) {
                p.data[0] = i;
                module->send("tick", p.data);
            }
        } else {
            const QString head = QStringLiteral("{\"data\":[");
            for (int i = 0; i < count; ++i)
                Q_EMIT raw->push(head + QString::number(i) + p.rawTail);
        }
        return count > 0 ? (threadMicroseconds() - start) / count : 0.0;
    }

    void setOriginCheck(bool enabled) { view->setOriginCheckEnabled(enabled); }

    void log(const QString &text) { std::fprintf(stderr, "page: %s\n", qPrintable(text)); }

    void finish(const QString &figures, bool ok)
    {
        results = figures.toUtf8();
        failed = !ok;
        Q_EMIT done();
    }

private:
    struct Pushes
    {
        json data;
        QString rawTail;
    };

    EchoModule *module;
    RawChannel *raw;
    int repetitions;
    int bytesFilter;
    std::map<int, Pushes> pushes;
};

namespace {

double threadMicroseconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void printSummary(const QJsonArray &figures)
{
    std::map<QString, double> medians;
    for (const QJsonValue &f : figures) {
        std::vector<double> values;
        for (const QJsonValue &v : f.toObject().value(QStringLiteral("values")).toArray())
            values.push_back(v.toDouble());
        medians[f.toObject().value(QStringLiteral("name")).toString()] = median(values);
    }
    std::printf("%-24s %14s %14s %8s\n", "figure", "bridge", "raw", "ratio");
    for (const QJsonValue &f : figures) {
        const QJsonObject o = f.toObject();
        const QString name = o.value(QStringLiteral("name")).toString();
        if (!name.contains(QLatin1String("/bridge/")))
            continue;
        QString rawName = name;
        rawName.replace(QLatin1String("/bridge/"), QLatin1String("/raw/"));
        const double b = medians[name];
        const double r = medians[rawName];
        QString label = name;
        label.remove(QLatin1String("bridge/"));
        std::printf("%-24s %11.1f %-2s %11.1f %-2s %8.3f", qPrintable(label), b,
                    qPrintable(o.value(QStringLiteral("unit")).toString().left(2)), r,
                    qPrintable(o.value(QStringLiteral("unit")).toString().left(2)), r > 0 ? b / r : 0.0);
        if (o.contains(QStringLiteral("lost")))
            std::printf("  lost %d, out of order %d", o.value(QStringLiteral("lost")).toInt(),
                        o.value(QStringLiteral("outOfOrder")).toInt());
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char **argv)
{
    KavriTest::prepareWebEngine();
    QApplication app(argc, argv);

    QCommandLineParser options;
    options.addHelpOption();
    options.addOption({QStringLiteral("repetitions"), QStringLiteral("Repetitions of every figure."),
                       QStringLiteral("n"), QStringLiteral("5")});
    options.addOption({QStringLiteral("out"), QStringLiteral("Write the figures as JSON to file."),
                       QStringLiteral("file")});
    options.addOption({QStringLiteral("bytes"), QStringLiteral("Measure only texts of this size."),
                       QStringLiteral("n"), QStringLiteral("0")});
    options.addOption({QStringLiteral("timeout"), QStringLiteral("Give up after this many seconds."),
                       QStringLiteral("s"), QStringLiteral("1200")});
    options.process(app);

    EchoModule echo;
    RawChannel raw;
    BenchControl control(&echo, &raw, std::max(1, options.value(QStringLiteral("repetitions")).toInt()),
                         options.value(QStringLiteral("bytes")).toInt());

    WebEngineView view(QUrl(QStringLiteral("qrc:/kavribench/page.html")));
    control.view = &view;
    // Still before the first script of the page runs: the load has only been started.
    view.page()->webChannel()->registerObject(QStringLiteral("RawChannel"), &raw);
    view.page()->webChannel()->registerObject(QStringLiteral("BenchControl"), &control);
    view.addEventModule(&echo, Kavri::Ownership::HostOwns);
    LaterEchoModule later;
    view.addEventModule(&later, Kavri::Ownership::HostOwns);
    WorkerEchoModule worker;
    view.addEventModule(&worker, Kavri::Ownership::HostOwns);
    SelfClosingMenuModule menu;
    view.addEventModule(&menu, Kavri::Ownership::HostOwns);
    // A hidden page is throttled like a background tab.
    view.resize(800, 600);
    view.show();

    bool timedOut = false;
    QObject::connect(&control, &BenchControl::done, &app, &QCoreApplication::quit);
    QTimer::singleShot(options.value(QStringLiteral("timeout")).toInt() * 1000, &app, [&] {
        timedOut = true;
        app.quit();
    });
    app.exec();

    if (timedOut) {
        std::fprintf(stderr, "the page did not finish in time\n");
        return 1;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(control.results);
    if (options.isSet(QStringLiteral("out"))) {
        QFile out(options.value(QStringLiteral("out")));
        if (!out.open(QIODevice::WriteOnly) || out.write(doc.toJson()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out.fileName()));
            return 1;
        }
    }
    printSummary(doc.object().value(QStringLiteral("figures")).toArray());
    for (const QJsonValue &e : doc.object().value(QStringLiteral("errors")).toArray())
        std::fprintf(stderr, "error: %s\n", qPrintable(e.toString()));
    return control.failed ? 1 : 0;
}

#include "page_bench.moc"
