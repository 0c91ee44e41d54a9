// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Large data end to end in a real page, each road beside the others in the
// same run, in rotating order. The page's script drives everything and
// reports its figures back through the channel:
//   upload/<road>   a 20 MB file from the page to the host: the page's time
//                   until the host has the bytes, the GUI thread's processor
//                   time, and how far the host's and the renderer's resident
//                   memory rose above where they were (their peaks are reset
//                   before each road). Roads: "channel" (the whole file as
//                   base64 in one raw slot call), "message" (the same in one
//                   bridge request), "parts" (the upload in 4 MB parts),
//                   "blob" (the upload the host reads from a blob URL).
//   answer/<kind>/<size>  a reply of 100 KB to 50 MB: the page's time until
//                   it has the value, and the same host time and memory.
//                   Kinds: "channel" (the reply on the channel), "bulk" (the
//                   notice, then the text read from the bulk scheme).
// Run under a display (xvfb-run). Options: --repetitions N, --out FILE.

#include "benchsupport.h"

#include "bridge/webeventdispatch.h"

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

#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

namespace {

double threadMicroseconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// A line of /proc/<pid>/status in kB ("VmRSS", "VmHWM"), or -1.
double statusKb(qint64 pid, const char *key)
{
    std::ifstream in("/proc/" + (pid ? std::to_string(pid) : std::string("self")) + "/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(in, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::stod(line.substr(prefix.size()));
    }
    return -1;
}

// Sets the process's peak resident size back to its present one.
void resetPeak(qint64 pid)
{
    std::ofstream out("/proc/" + (pid ? std::to_string(pid) : std::string("self")) + "/clear_refs");
    out << "5";
}

// Answers with the size of what it was given: the upload's bytes, or the
// length of a string of data.
class SinkModule : public EventModule
{
public:
    SinkModule() : EventModule("sink") {}
    bool onMessage(const std::string &event, json &parameter) override
    {
        if (event == "make") {
            // A text of that many bytes, as large answers are.
            const json &size = parameter["data"];
            parameter["response"] = std::string(size.is_number_unsigned() ? size.get<std::size_t>() : 0, 'k');
            return true;
        }
        const json &upload = parameter["kavriUpload"];
        if (upload.is_binary())
            parameter["response"] = upload.get_binary().size();
        else if (parameter["data"].is_string())
            parameter["response"] = parameter["data"].get_ref<const std::string &>().size();
        else
            parameter["response"] = 0;
        return true;
    }
};

} // namespace

class BulkControl : public QObject
{
    Q_OBJECT
public:
    BulkControl(WebEngineView *view, int repetitions) : view(view), repetitions(repetitions) {}

    QByteArray results;
    bool failed = false;

Q_SIGNALS:
    void done();

public Q_SLOTS:
    int repetitionCount() { return repetitions; }
    double hostClock() { return threadMicroseconds(); }

    // What a raw QWebChannel slot does with a large text: nothing but take it.
    double take(const QString &text) { return double(text.size()); }

    void resetPeaks()
    {
        renderer = view->page()->renderProcessPid();
        resetPeak(0);
        resetPeak(renderer);
        hostBase = statusKb(0, "VmRSS");
        rendererBase = statusKb(renderer, "VmRSS");
    }

    // How far each peak rose above the resident size at resetPeaks, in MB.
    QJsonArray peaks()
    {
        return QJsonArray{(statusKb(0, "VmHWM") - hostBase) / 1024,
                          (statusKb(renderer, "VmHWM") - rendererBase) / 1024};
    }

    // The page's client no longer reads large texts from the bulk scheme:
    // the bridge takes what follows for a new document at the same address.
    void channelForm()
    {
        Kavri::DocumentLife &documents = view->findChild<WebEventDispatch *>()->documents();
        documents.begin(documents.origin(), true);
    }

    void log(const QString &text) { std::fprintf(stderr, "page: %s\n", qPrintable(text)); }

    void finish(const QString &figures, bool ok)
    {
        results = figures.toUtf8();
        failed = !ok;
        Q_EMIT done();
    }

private:
    WebEngineView *view;
    int repetitions;
    qint64 renderer = 0;
    double hostBase = 0;
    double rendererBase = 0;
};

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
                       QStringLiteral("s"), QStringLiteral("1200")});
    options.process(app);

    WebEngineView view(QUrl(QStringLiteral("qrc:/kavribench/bulk.html")));
    BulkControl control(&view, std::max(1, options.value(QStringLiteral("repetitions")).toInt()));
    view.page()->webChannel()->registerObject(QStringLiteral("Bulk"), &control);
    SinkModule sink;
    view.addEventModule(&sink, Kavri::Ownership::HostOwns);
    view.resize(800, 600);
    view.show();

    bool timedOut = false;
    QObject::connect(&control, &BulkControl::done, &app, &QCoreApplication::quit);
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
    for (const QJsonValue &e : doc.object().value(QStringLiteral("errors")).toArray())
        std::fprintf(stderr, "error: %s\n", qPrintable(e.toString()));
    return control.failed ? 1 : 0;
}

#include "bulk_bench.moc"
