// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Streams of 100-byte pushes in a real page: EventModule::send against a
// raw QWebChannel signal carrying the same text, alternately in one run.
// The host sends as fast as the page takes them (bursts in every turn of its
// event loop while fewer than a window are unacknowledged); the page checks
// the order, counts what is lost, and measures each push's latency from its
// send (the host's wall clock in the push, less the clocks' offset). Also a
// lone push's latency, one at a time. Run under a display (xvfb-run).
// Options: --repetitions N, --out FILE.
#include "benchsupport.h"
#include "payload.h"

#include "bridge/channeltext.h"

#include <kavri/eventmodule.h>
#include <kavri/webengineview.h>

#include <QtCore/QCommandLineParser>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimer>
#include <QtWebChannel/QWebChannel>
#include <QWebEnginePage>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

namespace {

// Counts whole microseconds first and divides afterwards, so the fraction survives: 1500
// microseconds give 1.5. Push stamps and hostNow() both come from here, which keeps the page's
// clock offset and the stamps in one time base.
double wallMs()
{
    using namespace std::chrono;
    return double(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count()) / 1000.0;
}

// The name "stream" is repeated in the writePushText calls of StreamControl, so a raw push names
// the same module as a bridged one.
class StreamModule : public EventModule
{
public:
    StreamModule() : EventModule("stream") {}
};

} // namespace

// Carries text that is already serialised; StreamControl emits its signal from outside, and main
// publishes it to the page.
class RawChannel : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void push(const QString &text);
};

// The page drives this object through its public slots: start() arms a stream, ack() makes room
// for more, finish() ends the program. One set of counters and one path flag serve both kinds, so
// only one stream can run at a time.
class StreamControl : public QObject
{
    Q_OBJECT
public:
    StreamControl(StreamModule *module, RawChannel *raw, int repetitions)
        : module(module), raw(raw), repetitions(repetitions)
    {
        data = json::array({0, 0.0, ""});
        // 100 bytes in all, as the bridge writes it.
        const std::size_t overhead = Kavri::writePushText("tick", &data, "stream").size() + 14;
        // The sizes are unsigned; without the test, an overhead above 100 would wrap to a huge
        // length.
        data[2] = KavriBench::payloadText(100 > overhead ? 100 - overhead : 0);
        // A zero interval fires once per turn of the event loop, so acknowledgements from the page
        // can be handled between bursts.
        sender.setInterval(0);
        connect(&sender, &QTimer::timeout, this, &StreamControl::sendBurst);
    }

    // Set by finish() and read by main after the event loop has ended; empty if the page never
    // reported.
    QByteArray results;
    bool failed = false;

Q_SIGNALS:
    void done();

public Q_SLOTS:
    int repetitionCount() { return repetitions; }
    double hostNow() { return wallMs(); }

    // Sends nothing itself: the first burst comes from the timer, after this call has returned to
    // the event loop. Both counters restart at zero, so the previous stream should be over by
    // then.
    void start(const QString &kind, int count, int burst, int window)
    {
        bridge = kind == QLatin1String("bridge");
        total = count;
        this->burst = burst;
        this->window = window;
        sent = 0;
        acked = 0;
        sender.start();
    }

    void stop() { sender.stop(); }
    // The count is a running total, not an increment: 50 after 40 means 50 received in all. The
    // kind is ignored because a single stream is active.
    void ack(const QString &, int received) { acked = received; }
    // Bypasses the window and leaves the counters alone, but does switch the path flag, so it
    // belongs between streams.
    void sendOne(const QString &kind, int seq)
    {
        bridge = kind == QLatin1String("bridge");
        sendPush(seq);
    }

    // The results must be stored before done() is emitted, since that signal ends main's event
    // loop.
    void finish(const QString &figures, bool ok)
    {
        results = figures.toUtf8();
        failed = !ok;
        Q_EMIT done();
    }

private:
    void sendPush(int seq)
    {
        data[0] = seq;
        // Stamped before the text is written, so the latency of either path includes its
        // serialisation.
        data[1] = wallMs();
        if (bridge)
            module->send("tick", data);
        else
            Q_EMIT raw->push(Kavri::writePushText("tick", &data, "stream"));
    }

    // Stops at whichever limit comes first. With burst 10, window 64, sent 100 and acked 40, 60
    // are outstanding and four more go out. While the window is full the timer keeps firing and
    // sends nothing until an ack arrives.
    void sendBurst()
    {
        for (int i = 0; i < burst && sent < total && sent - acked < window; ++i)
            sendPush(sent++);
        if (sent >= total)
            sender.stop();
    }

    // Borrowed from main, which declares both before this object so that they outlive it.
    StreamModule *module;
    RawChannel *raw;
    int repetitions;
    json data;
    QTimer sender;
    bool bridge = true;
    int total = 0, burst = 0, window = 0, sent = 0, acked = 0;
};

namespace {

// Works on its own copy, so sorting leaves the caller's values alone. 1, 2, 3, 10 give 2.5; an
// empty list gives 0.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Takes two passes because a bridge figure may be listed before its raw partner: the first
// collects medians and maxima by name, the second prints one row per pair.
void printSummary(const QJsonArray &figures)
{
    std::map<QString, double> medians;
    std::map<QString, double> worst;
    for (const QJsonValue &f : figures) {
        std::vector<double> values;
        double most = 0;
        for (const QJsonValue &v : f.toObject().value(QStringLiteral("values")).toArray()) {
            values.push_back(v.toDouble());
            most = std::max(most, v.toDouble());
        }
        const QString name = f.toObject().value(QStringLiteral("name")).toString();
        medians[name] = median(values);
        worst[name] = most;
    }
    std::printf("Qt %s\n%-24s %14s %14s %8s\n", qVersion(), "figure", "bridge", "raw", "ratio");
    for (const QJsonValue &f : figures) {
        const QJsonObject o = f.toObject();
        const QString name = o.value(QStringLiteral("name")).toString();
        if (!name.contains(QLatin1String("/bridge/")))
            continue;
        // "x/bridge/y" looks up "x/raw/y" and is labelled "x/y". A missing partner reads as 0 from
        // the map, and the ratio is then printed as 0.
        QString rawName = name;
        rawName.replace(QLatin1String("/bridge/"), QLatin1String("/raw/"));
        const double b = medians[name];
        const double r = medians[rawName];
        QString label = name;
        label.remove(QLatin1String("bridge/"));
        const QString unit = o.value(QStringLiteral("unit")).toString();
        std::printf("%-24s %11.2f %-6s %11.2f %-6s %8.3f", qPrintable(label), b, qPrintable(unit), r,
                    qPrintable(unit), r > 0 ? b / r : 0.0);
        if (name.startsWith(QLatin1String("streamlatency")))
            std::printf("  worst of all runs %.2f ms (raw %.2f ms)", worst[name], worst[rawName]);
        // These counts come from the bridge figure alone; the raw partner's are not printed.
        if (o.contains(QStringLiteral("lost")))
            std::printf("  lost %d, out of order %d, later than 16 ms %d", o.value(QStringLiteral("lost")).toInt(),
                        o.value(QStringLiteral("outOfOrder")).toInt(), o.value(QStringLiteral("late")).toInt());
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
    options.addOption({QStringLiteral("timeout"), QStringLiteral("Give up after this many seconds."),
                       QStringLiteral("s"), QStringLiteral("600")});
    options.process(app);

    // Destruction runs in reverse, so the view goes first and the objects its page talks to are
    // still alive at that point.
    StreamModule module;
    RawChannel raw;
    // Text that is no number converts to 0, which is raised to one repetition.
    StreamControl control(&module, &raw, std::max(1, options.value(QStringLiteral("repetitions")).toInt()));
    WebEngineView view(QUrl(QStringLiteral("qrc:/kavribench/stream.html")));
    // Registered before the event loop starts, so the page finds both objects when it connects to
    // the channel.
    view.page()->webChannel()->registerObject(QStringLiteral("RawChannel"), &raw);
    view.page()->webChannel()->registerObject(QStringLiteral("StreamControl"), &control);
    view.addEventModule(&module, Kavri::Ownership::HostOwns);
    // A hidden page is throttled like a background tab.
    view.resize(800, 600);
    view.show();

    bool timedOut = false;
    QObject::connect(&control, &StreamControl::done, &app, &QCoreApplication::quit);
    // Both ways out quit the same loop; the flag tells a timeout from a finished page.
    QTimer::singleShot(options.value(QStringLiteral("timeout")).toInt() * 1000, &app, [&] {
        timedOut = true;
        app.quit();
    });
    app.exec();
    if (timedOut) {
        std::fprintf(stderr, "the page did not finish in time\n");
        return 1;
    }
    // Unparsable results give an empty document, and the summary is then just its heading.
    const QJsonDocument doc = QJsonDocument::fromJson(control.results);
    if (options.isSet(QStringLiteral("out"))) {
        QFile out(options.value(QStringLiteral("out")));
        if (!out.open(QIODevice::WriteOnly) || out.write(doc.toJson()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out.fileName()));
            return 1;
        }
    }
    printSummary(doc.object().value(QStringLiteral("figures")).toArray());
    // Listed errors are only printed; the exit code follows the ok flag the page gave to finish().
    for (const QJsonValue &e : doc.object().value(QStringLiteral("errors")).toArray())
        std::fprintf(stderr, "error: %s\n", qPrintable(e.toString()));
    return control.failed ? 1 : 0;
}

#include "stream_bench.moc"
