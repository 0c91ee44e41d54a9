// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Requests as a page sends them through kavri.js, against a raw QWebChannel
// slot given the same text, in one run (bench/requests/requests.js says
// which figures). The large figures are measured twice: in this process
// after a warm-up, and each once in a fresh process of its own (this
// program started again with --fresh), since glibc's heap after one large
// transfer is not the heap an application starts with.
// Run under a display (xvfb-run). Options: --repetitions N, --out FILE,
// --only GROUP (one group of figures, for profiling).

#include "echomodule.h"
#include "benchsupport.h"

#include <kavri/eventmodule.h>
#include <kavri/webengineview.h>

#include <QtCore/QCommandLineParser>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QVariantMap>
#include <QtWebChannel/QWebChannel>
#include <QWebEnginePage>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <ctime>
#include <map>

namespace {

// Answers the length of its data: a large request with a tiny reply.
class SinkModule : public EventModule
{
public:
    SinkModule() : EventModule("sink") {}
    bool onMessage(const std::string &, json &parameter) override
    {
        const json &data = parameter["data"];
        parameter["response"] = data.is_string() ? data.get_ref<const std::string &>().size() : 0;
        return true;
    }
};

double threadMicroseconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

} // namespace

// What a page can do with a plain QWebChannel and no bridge at all.
class RawChannel : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    QString echo(const QString &text) { return text; }
    // The length of the text in UTF-8, as the sink answers it.
    int take(const QString &text) { return int(text.toUtf8().size()); }
};

class BenchControl : public QObject
{
    Q_OBJECT
public:
    QVariantMap planned;
    QByteArray results;
    bool failed = false;

Q_SIGNALS:
    void done();

public Q_SLOTS:
    QVariantMap plan() { return planned; }
    double hostClock() { return threadMicroseconds(); }
    void log(const QString &text) { std::fprintf(stderr, "page: %s\n", qPrintable(text)); }
    void finish(const QString &figures, bool ok)
    {
        results = figures.toUtf8();
        failed = !ok;
        Q_EMIT done();
    }
};

namespace {

// One run of the page; false when it failed or timed out.
bool runPage(QApplication &app, BenchControl &control, int timeoutSeconds)
{
    KavriTest::EchoModule echo;
    SinkModule sink;
    RawChannel raw;
    Kavri::WebEngineView view(QUrl(QStringLiteral("qrc:/kavribench/requests.html")));
    view.page()->webChannel()->registerObject(QStringLiteral("RawChannel"), &raw);
    view.page()->webChannel()->registerObject(QStringLiteral("BenchControl"), &control);
    view.addEventModule(&echo, Kavri::Ownership::HostOwns);
    view.addEventModule(&sink, Kavri::Ownership::HostOwns);
    view.resize(800, 600);
    view.show();
    bool timedOut = false;
    QObject::connect(&control, &BenchControl::done, &app, &QCoreApplication::quit);
    QTimer::singleShot(timeoutSeconds * 1000, &app, [&] {
        timedOut = true;
        app.quit();
    });
    app.exec();
    if (timedOut)
        std::fprintf(stderr, "the page did not finish in time\n");
    return !timedOut && !control.failed;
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
    options.addOption({QStringLiteral("fresh"), QStringLiteral("Measure one large request (kavri or raw) only."),
                       QStringLiteral("kind")});
    options.addOption({QStringLiteral("bytes"), QStringLiteral("The size of the --fresh request."),
                       QStringLiteral("n"), QStringLiteral("1048576")});
    options.addOption({QStringLiteral("only"),
                       QStringLiteral("Measure one group only (small, turn, large, road, echo), without fresh processes."),
                       QStringLiteral("group")});
    options.addOption({QStringLiteral("timeout"), QStringLiteral("Give up after this many seconds."),
                       QStringLiteral("s"), QStringLiteral("1200")});
    options.process(app);
    const int repetitions = std::max(1, options.value(QStringLiteral("repetitions")).toInt());

    BenchControl control;
    control.planned = {{QStringLiteral("repetitions"), repetitions},
                       {QStringLiteral("fresh"), options.value(QStringLiteral("fresh"))},
                       {QStringLiteral("bytes"), options.value(QStringLiteral("bytes")).toInt()},
                       {QStringLiteral("only"), options.value(QStringLiteral("only"))}};
    const bool ok = runPage(app, control, options.value(QStringLiteral("timeout")).toInt());
    QJsonObject doc = QJsonDocument::fromJson(control.results).object();
    QJsonArray figures = doc.value(QStringLiteral("figures")).toArray();
    QJsonArray errors = doc.value(QStringLiteral("errors")).toArray();

    if (!options.isSet(QStringLiteral("fresh")) && !options.isSet(QStringLiteral("only")) && ok) {
        // Each large figure once per process, the kinds alternating.
        std::map<QString, QJsonArray> fresh;
        std::map<QString, QString> units;
        QTemporaryDir dir;
        for (int rep = 0; rep < repetitions; ++rep) {
            for (const char *bytes : {"1048576", "10485760"}) {
                const QStringList kinds = rep % 2 ? QStringList{QStringLiteral("raw"), QStringLiteral("kavri")}
                                                  : QStringList{QStringLiteral("kavri"), QStringLiteral("raw")};
                for (const QString &kind : kinds) {
                    const QString out = dir.filePath(QStringLiteral("fresh.json"));
                    QFile::remove(out);
                    const int status = QProcess::execute(
                        QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--fresh"), kind, QStringLiteral("--bytes"), QLatin1String(bytes),
                         QStringLiteral("--out"), out, QStringLiteral("--timeout"), QStringLiteral("120")});
                    QFile file(out);
                    if (status != 0 || !file.open(QIODevice::ReadOnly)) {
                        errors.append(QStringLiteral("fresh %1 %2: the process failed").arg(kind, QLatin1String(bytes)));
                        continue;
                    }
                    for (const QJsonValue &f : QJsonDocument::fromJson(file.readAll()).object().value(
                             QStringLiteral("figures")).toArray()) {
                        const QString name = f.toObject().value(QStringLiteral("name")).toString();
                        for (const QJsonValue &v : f.toObject().value(QStringLiteral("values")).toArray())
                            fresh[name].append(v);
                        units[name] = f.toObject().value(QStringLiteral("unit")).toString();
                    }
                }
            }
        }
        for (const auto &[name, values] : fresh)
            figures.append(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("unit"), units[name]},
                                       {QStringLiteral("values"), values}});
    }
    doc.insert(QStringLiteral("figures"), figures);
    doc.insert(QStringLiteral("errors"), errors);
    if (options.isSet(QStringLiteral("out"))) {
        QFile out(options.value(QStringLiteral("out")));
        if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(doc).toJson()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out.fileName()));
            return 1;
        }
    }
    for (const QJsonValue &e : errors)
        std::fprintf(stderr, "error: %s\n", qPrintable(e.toString()));
    return ok && errors.isEmpty() ? 0 : 1;
}

#include "request_bench.moc"
