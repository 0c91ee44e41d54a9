// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Pushes from other threads, at a dispatcher without a web engine, with each
// figure beside its floor measured in the same run, in alternating order:
//   stall     many threads calling EventModule::send flat out for a while,
//             against the same threads writing the same push texts without
//             sending them: the longest gap of a 5 ms timer on the GUI
//             thread (how long its event loop was taken), the pushes that
//             arrived and were dropped, and the resident memory's peak
//   delete    destroying N registered modules, each with one push from a
//             thread still on its way, against destroying them with
//             nothing queued: microseconds per module
// A plain program: threadpush_bench [--seconds S] [--threads 4,300]
// [--modules 1000,8000] [--rounds R].
#include "bridge/channeltext.h"
#include "bridge/webeventdispatch.h"

#include "payload.h"

#include <kavri/eventmodule.h>

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTimer>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

class Module : public EventModule
{
public:
    explicit Module(std::string name) : EventModule(std::move(name)) {}
};

double peakResidentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

struct Stall
{
    double worstGapMs = 0;
    quint64 arrived = 0;
    quint64 dropped = 0;
};

// threads flat out for seconds; send: through the module, or only writing its text.
Stall stall(int threads, int seconds, bool send)
{
    WebEventDispatch dispatcher(nullptr);
    auto *module = new Module("feed");
    dispatcher.addEventModule(module, Kavri::Ownership::ViewOwns);
    Stall result;
    QObject::connect(&dispatcher, &WebEventDispatch::signalToWeb, [&result](const QString &text) {
        // A batch carries one push per comma at its top level; counting them
        // costs a scan, as a page reading it would.
        result.arrived += text.startsWith(QLatin1Char('[')) ? quint64(text.count(QLatin1String("},{")) + 1) : 1;
    });
    const json data = json::array({0, KavriBench::payloadText(64)});

    std::atomic<bool> stop{false};
    std::atomic<quint64> written{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, send] {
            json mine = data;
            quint64 n = 0;
            while (!stop.load(std::memory_order_relaxed)) {
                mine[0] = n++;
                if (send)
                    module->send("tick", mine);
                else if (Kavri::writePushText("tick", &mine, "feed").isEmpty())
                    break;
            }
            written.fetch_add(n);
        });
    }
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    double worst = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, double(now - last) / 1e6 - 5.0);
        last = now;
    });
    probe.start(5);
    // A loop that sleeps while it has nothing to do, as an application's does.
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, [&] {
        stop = true;
        loop.quit();
    });
    loop.exec();
    probe.stop();
    for (std::thread &worker : workers)
        worker.join();
    // What is still on its way arrives, so that the counts add up.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 2000 && result.arrived + dispatcher.outbox().droppedCount() < written && send)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The courier finishes with this figure's pushes (and frees what it
    // delivered) before the next figure starts.
    QEventLoop rest;
    QTimer::singleShot(500, &rest, &QEventLoop::quit);
    rest.exec();
    result.worstGapMs = worst;
    result.dropped = dispatcher.outbox().droppedCount();
    if (send && result.arrived + result.dropped != written)
        std::fprintf(stderr, "stall: %llu sent, %llu arrived + %llu dropped\n", (unsigned long long)written.load(),
                     (unsigned long long)result.arrived, (unsigned long long)result.dropped);
    return result;
}

// Microseconds per module destroyed; queued: each has a push from a thread on its way.
double deletion(int count, bool queued)
{
    WebEventDispatch dispatcher(nullptr);
    std::vector<Module *> modules;
    modules.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        modules.push_back(new Module("m" + std::to_string(i)));
        dispatcher.addEventModule(modules.back(), Kavri::Ownership::HostOwns);
    }
    if (queued) {
        std::thread sender([&modules] {
            for (Module *m : modules)
                m->send("late");
        });
        sender.join();
    }
    QElapsedTimer clock;
    clock.start();
    for (Module *m : modules)
        delete m;
    const double us = double(clock.nsecsElapsed()) / 1e3 / count;
    QCoreApplication::processEvents();
    return us;
}

QList<int> numbers(const QString &list)
{
    QList<int> out;
    for (const QString &n : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << n.toInt();
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.addHelpOption();
    options.addOption({QStringLiteral("seconds"), QStringLiteral("Seconds of each stall figure."), QStringLiteral("s"),
                       QStringLiteral("10")});
    options.addOption({QStringLiteral("threads"), QStringLiteral("Thread counts."), QStringLiteral("list"),
                       QStringLiteral("4,300")});
    options.addOption({QStringLiteral("modules"), QStringLiteral("Module counts."), QStringLiteral("list"),
                       QStringLiteral("1000,8000")});
    options.addOption({QStringLiteral("rounds"), QStringLiteral("Rounds of every figure."), QStringLiteral("n"),
                       QStringLiteral("1")});
    options.process(app);
    const int seconds = options.value(QStringLiteral("seconds")).toInt();
    const int rounds = std::max(1, options.value(QStringLiteral("rounds")).toInt());

    std::printf("Qt %s\n", qVersion());
    std::printf("%-18s %12s %12s %8s %12s %12s %10s\n", "stall", "send ms", "write ms", "diff", "arrived",
                "dropped", "peak MiB");
    for (int threads : numbers(options.value(QStringLiteral("threads")))) {
        for (int round = 0; round < rounds; ++round) {
            // Alternating: neither always runs on the other's leftovers.
            Stall sent, built;
            if (round % 2) {
                built = stall(threads, seconds, false);
                sent = stall(threads, seconds, true);
            } else {
                sent = stall(threads, seconds, true);
                built = stall(threads, seconds, false);
            }
            std::printf("%-18s %12.1f %12.1f %8.1f %12llu %12llu %10.1f\n",
                        qPrintable(QStringLiteral("%1 threads").arg(threads)), sent.worstGapMs, built.worstGapMs,
                        sent.worstGapMs - built.worstGapMs, (unsigned long long)sent.arrived,
                        (unsigned long long)sent.dropped, peakResidentMiB());
            std::fflush(stdout);
        }
    }
    std::printf("%-18s %12s %12s %8s\n", "delete", "queued us", "idle us", "ratio");
    for (int count : numbers(options.value(QStringLiteral("modules")))) {
        for (int round = 0; round < rounds; ++round) {
            double queued, idle;
            if (round % 2) {
                idle = deletion(count, false);
                queued = deletion(count, true);
            } else {
                queued = deletion(count, true);
                idle = deletion(count, false);
            }
            std::printf("%-18s %12.2f %12.2f %8.2f\n", qPrintable(QStringLiteral("%1 modules").arg(count)), queued,
                        idle, idle > 0 ? queued / idle : 0.0);
        }
    }
    return 0;
}
