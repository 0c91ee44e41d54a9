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
//   <kind>/<size>/<figure>  a text of 64 KB to 50 MB for the page (data
//                   a text of that many UTF-8 bytes with a two-byte character
//                   every 60): "time", the page's time until it has the value;
//                   "host", the GUI thread's processor time; "hostpeak" and
//                   "rendererpeak", as above. Kinds: "raw" (a QWebChannel
//                   signal of the host's own carrying the push's text: the
//                   floor), "answer" (a reply), "push" (EventModule::send),
//                   "deferred" (a DeferredReply answered on the next turn),
//                   each "channel" (the page did not ask for bulk texts) or
//                   "bulk" (it did). A figure named .../first/... is the
//                   first transfer of its kind and size in the process: with
//                   --only, in a process that made no other large transfer.
// Run under a display (xvfb-run). Options: --repetitions N, --out FILE,
// --only KIND/SIZE (that one figure, without the uploads, e.g. push/bulk/1048576;
// "crossover" for the sizes around the bulk threshold, "large" for 1-50 MB).

#include "benchsupport.h"

#include "bridge/channeltext.h"
#include "bridge/webeventdispatch.h"
#include "payload.h"

#include <kavri/deferredreply.h>
#include <kavri/eventmodule.h>
#include <kavri/webengineview.h>

#include <QtCore/QCommandLineParser>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimer>
#include <QtCore/QPointer>
#include <QtWebChannel/QWebChannel>
#include <QWebEnginePage>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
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

// The data of the large texts, made before a transfer is measured: the
// payload as the module's JSON, and the push's whole text as the raw
// signal's QString.
struct Payload
{
    json data;
    QString pushText;
};

std::map<std::size_t, Payload> payloads;

const Payload &payload(std::size_t bytes)
{
    auto found = payloads.find(bytes);
    if (found == payloads.end()) {
        Payload p;
        p.data = KavriBench::payloadText(bytes);
        p.pushText = Kavri::writePushText("big", &p.data, "sink").toString();
        found = payloads.emplace(bytes, std::move(p)).first;
    }
    return found->second;
}

// Answers with the size of what it was given: the upload's bytes, or the
// length of a string of data; makes large texts.
class SinkModule : public EventModule
{
public:
    SinkModule() : EventModule("sink") {}
    bool onMessage(const std::string &event, json &parameter) override
    {
        const json &size = parameter["data"];
        const std::size_t bytes = size.is_number_unsigned() ? size.get<std::size_t>() : 0;
        if (event == "make") {
            // A reply owns its data: the module's copy of it is part of the cost.
            parameter["response"] = payload(bytes).data;
            return true;
        }
        if (event == "later") {
            auto reply = std::make_shared<DeferredReply>(DeferredReply::take(parameter));
            QTimer::singleShot(0, this, [reply, bytes] { reply->answer(payload(bytes).data); });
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

    EventModule *sink = nullptr;
    QString onlyFigure;

Q_SIGNALS:
    void done();
    void rawPushed(const QString &text);

public Q_SLOTS:
    int repetitionCount() { return repetitions; }
    double hostClock() { return threadMicroseconds(); }

    // What a raw QWebChannel slot does with a large text: nothing but take it.
    double take(const QString &text) { return double(text.size()); }

    // Makes the texts of that size before anything is measured.
    void prepare(int bytes) { payload(std::size_t(bytes)); }
    // The floor of a push: the same text on a signal of the host's own.
    void emitRaw(int bytes) { Q_EMIT rawPushed(payload(std::size_t(bytes)).pushText); }
    void push(int bytes) { sink->send("big", payload(std::size_t(bytes)).data); }
    // "" for everything, or what --only names.
    QString only() { return onlyFigure; }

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
    options.addOption({QStringLiteral("only"), QStringLiteral("One figure only: kind/form/size, crossover or large."),
                       QStringLiteral("figure")});
    options.addOption({QStringLiteral("timeout"), QStringLiteral("Give up after this many seconds."),
                       QStringLiteral("s"), QStringLiteral("1200")});
    options.process(app);

    WebEngineView view(QUrl(QStringLiteral("qrc:/kavribench/bulk.html")));
    BulkControl control(&view, std::max(1, options.value(QStringLiteral("repetitions")).toInt()));
    view.page()->webChannel()->registerObject(QStringLiteral("Bulk"), &control);
    SinkModule sink;
    view.addEventModule(&sink, Kavri::Ownership::HostOwns);
    control.sink = &sink;
    control.onlyFigure = options.value(QStringLiteral("only"));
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
