// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// What a WebEngineView costs before the page can talk, against a bare
// QWebEngineView with its own QWebChannel loading the same page:
//   startup  from constructing the view to the page's channel being
//            connected, the two kinds alternating in one process after one
//            warm-up of each (the first view starts Chromium)
//   rss      the resident memory of a process holding one view with a
//            connected page; each kind in processes of its own, alternating
//   a11y     the same Kavri view with the page in the accessibility tree
//            (the default on Linux) against QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY=0,
//            with Qt's accessibility active as under a screen reader: start-up,
//            a round trip to the renderer, resident memory; each in processes
//            of its own, alternating, as the variable is read once
// Run under a display (xvfb-run). Options: --repetitions N, --out FILE;
// --rss-of kavri|bare is the child mode that prints its resident kilobytes,
// --a11y-child the one that prints "startup-ms round-trip-ms resident-kB".

#include "webengineenv.h"

#include <kavri/webengineview.h>

#include <QtCore/QCommandLineParser>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <QtWebChannel/QWebChannel>
// Unprefixed: QtWebEngineWidgets holds it in Qt 5, QtWebEngineCore in Qt 6.
#include <QWebEnginePage>
#include <QtWebEngineWidgets/QWebEngineView>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <memory>

class StartupProbe : public QObject
{
    Q_OBJECT
public:
    bool seen = false;

public Q_SLOTS:
    void connected() { seen = true; }
};

namespace {

const QUrl page(QStringLiteral("qrc:/kavribench/startup.html"));

// The view of either kind, loading the page, with the probe on its channel.
std::unique_ptr<QWebEngineView> makeView(bool kavri, StartupProbe *probe)
{
    std::unique_ptr<QWebEngineView> view;
    if (kavri) {
        view = std::make_unique<WebEngineView>(page);
        view->page()->webChannel()->registerObject(QStringLiteral("Startup"), probe);
    } else {
        view = std::make_unique<QWebEngineView>();
        auto *channel = new QWebChannel(view.get());
        channel->registerObject(QStringLiteral("Startup"), probe);
        view->page()->setWebChannel(channel);
        view->load(page);
    }
    view->resize(800, 600);
    view->show();
    return view;
}

bool waitFor(const bool &flag, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!flag && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return flag;
}

// Milliseconds from constructing the view to the page's call, or -1.
double startOnce(bool kavri)
{
    StartupProbe probe;
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QWebEngineView> view = makeView(kavri, &probe);
    const bool connected = waitFor(probe.seen, 30000);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    view.reset();
    // Let the renderer of this view go before the next one starts.
    QDeadlineTimer settle(200);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return connected ? ms : -1;
}

long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

int rssChild(bool kavri)
{
    StartupProbe probe;
    std::unique_ptr<QWebEngineView> view = makeView(kavri, &probe);
    if (!waitFor(probe.seen, 30000))
        return 1;
    // Past the first paint and the channel's first messages.
    QDeadlineTimer settle(1000);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::printf("%ld\n", residentKilobytes());
    return 0;
}

int accessibilityChild()
{
    StartupProbe probe;
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QWebEngineView> view = makeView(true, &probe);
    if (!waitFor(probe.seen, 30000))
        return 1;
    const double startupMs = double(clock.nsecsElapsed()) / 1e6;
    // Round trips to the renderer, after the first paint, median of 21.
    QDeadlineTimer settle(500);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::vector<double> trips;
    for (int i = 0; i < 21; ++i) {
        bool answered = false;
        clock.restart();
        view->page()->runJavaScript(QStringLiteral("document.querySelectorAll('*').length"),
                                    [&answered](const QVariant &) { answered = true; });
        if (!waitFor(answered, 10000))
            return 1;
        trips.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(trips.begin(), trips.end());
    std::printf("%f %f %ld\n", startupMs, trips[trips.size() / 2], residentKilobytes());
    return 0;
}

QJsonObject figure(const QString &name, const QString &unit, const QJsonArray &values)
{
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("unit"), unit},
                       {QStringLiteral("values"), values}};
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
    options.addOption({QStringLiteral("rss-of"), QStringLiteral("Child mode: print the resident kB of one view."),
                       QStringLiteral("kind")});
    options.addOption({QStringLiteral("a11y-child"), QStringLiteral("Child mode: one view, its figures.")});
    options.process(app);

    if (options.isSet(QStringLiteral("a11y-child")))
        return accessibilityChild();

    if (options.isSet(QStringLiteral("rss-of")))
        return rssChild(options.value(QStringLiteral("rss-of")) == QLatin1String("kavri"));

    const int repetitions = std::max(1, options.value(QStringLiteral("repetitions")).toInt());
    QJsonArray errors;
    QJsonArray startup[2];
    QJsonArray rss[2];
    const char *names[2] = {"bare", "kavri"};

    startOnce(true);
    startOnce(false);
    for (int rep = 0; rep < repetitions; ++rep) {
        // ABBA: neither kind always starts in the other's wake.
        for (int k = 0; k < 2; ++k) {
            const bool kavri = (rep % 2) ? k == 0 : k == 1;
            const double ms = startOnce(kavri);
            if (ms < 0)
                errors.append(QStringLiteral("startup/%1: the page never connected").arg(QLatin1String(names[kavri])));
            else
                startup[kavri].append(ms);
        }
    }
    for (int rep = 0; rep < repetitions; ++rep) {
        for (int k = 0; k < 2; ++k) {
            const bool kavri = (rep % 2) ? k == 0 : k == 1;
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--rss-of"), QLatin1String(names[kavri])});
            const bool ok = child.waitForFinished(60000) && child.exitCode() == 0;
            const long kb = ok ? child.readAllStandardOutput().trimmed().toLong() : -1;
            if (kb <= 0)
                errors.append(QStringLiteral("rss/%1: the child failed").arg(QLatin1String(names[kavri])));
            else
                rss[kavri].append(double(kb) / 1024.0);
        }
    }

    // On against off; the child's environment decides before it starts.
    const char *switches[2] = {"off", "on"};
    QJsonArray a11yStartup[2], a11yTrip[2], a11yRss[2];
    for (int rep = 0; rep < repetitions; ++rep) {
        for (int k = 0; k < 2; ++k) {
            const int on = (rep % 2) ? k == 0 : k == 1;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
            if (on)
                env.remove(QStringLiteral("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"));
            else
                env.insert(QStringLiteral("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"), QStringLiteral("0"));
            QProcess child;
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--a11y-child")});
            const bool ok = child.waitForFinished(60000) && child.exitCode() == 0;
            const QList<QByteArray> values = child.readAllStandardOutput().trimmed().split(' ');
            if (!ok || values.size() != 3) {
                errors.append(QStringLiteral("a11y/%1: the child failed").arg(QLatin1String(switches[on])));
                continue;
            }
            a11yStartup[on].append(values[0].toDouble());
            a11yTrip[on].append(values[1].toDouble());
            a11yRss[on].append(values[2].toDouble() / 1024.0);
        }
    }

    QJsonArray figures;
    for (int on = 0; on < 2; ++on) {
        const QString which = QLatin1String(switches[on]);
        figures.append(figure(QStringLiteral("a11y/startup/") + which, QStringLiteral("ms"), a11yStartup[on]));
        figures.append(figure(QStringLiteral("a11y/roundtrip/") + which, QStringLiteral("ms"), a11yTrip[on]));
        figures.append(figure(QStringLiteral("a11y/rss/") + which, QStringLiteral("MB"), a11yRss[on]));
    }
    for (int kavri = 0; kavri < 2; ++kavri) {
        figures.append(figure(QStringLiteral("startup/%1").arg(QLatin1String(names[kavri])), QStringLiteral("ms"),
                              startup[kavri]));
        figures.append(figure(QStringLiteral("rss/%1").arg(QLatin1String(names[kavri])), QStringLiteral("MB"),
                              rss[kavri]));
    }
    const QJsonDocument doc(QJsonObject{{QStringLiteral("figures"), figures}, {QStringLiteral("errors"), errors}});
    if (options.isSet(QStringLiteral("out"))) {
        QFile out(options.value(QStringLiteral("out")));
        if (!out.open(QIODevice::WriteOnly) || out.write(doc.toJson()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out.fileName()));
            return 1;
        }
    } else {
        std::printf("%s", doc.toJson().constData());
    }
    return errors.isEmpty() ? 0 : 1;
}

#include "startup_bench.moc"
