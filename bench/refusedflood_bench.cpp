// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// What a refused page costs the host when it sends the channel everything it
// accepts, as fast as it can, for a while (60 s, or the seconds given as the
// first argument): the channel's init, idle, signal connections and
// disconnections, property writes, and calls of every slot, raw on the
// transport. Measured as growth of the host's resident memory after the
// page is in, beside the same page against a bare QWebChannel with an
// object of the same slots, in the same run.
#include <kavri/webengineview.h>

#include "bridge/webeventdispatch.h"
#include "webengineenv.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtWebChannel/QWebChannel>
#include <QtWidgets/QApplication>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdio>
#include <unistd.h>

namespace {

// The slots and signals of the bridge's object, doing nothing.
class BareObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int bridgeVersion READ bridgeVersion CONSTANT)
public:
    int bridgeVersion() const { return 2; }
Q_SIGNALS:
    void signalToWeb(const QString &json);
    void replyToWeb(const QString &json);
public Q_SLOTS:
    QString msgToQt(const QString &) { return QStringLiteral("{}"); }
    bool sysmsgToQt(const QString &) { return false; }
    QString msgToQtSwapped(const QString &) { return QStringLiteral("{}"); }
    bool acceptBulk() { return false; }
};

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// initOnly: nothing but the channel's init, the message no call limit sees.
QByteArray floodPage(const QMetaObject &object, bool initOnly)
{
    auto method = [&object](const char *signature) { return QByteArray::number(object.indexOfMethod(signature)); };
    const QByteArray signal = QByteArray::number(object.indexOfSignal("signalToWeb(QString)"));
    const QByteArray property = QByteArray::number(object.indexOfProperty("bridgeVersion"));
    return "<!DOCTYPE html><title>flood</title><script>"
           "const t = qt.webChannelTransport; let id = 1; t.onmessage = () => {};"
           "const send = (m) => t.send(JSON.stringify(m));"
           "const o = 'WebEventDispatch';"
           "const initOnly = " + QByteArray(initOnly ? "true" : "false") + ";"
           "function round() {"
           " for (let i = 0; i < 500; ++i) {"
           "  send({type: 3, id: id++});"
           "  if (initOnly) continue;"
           "  send({type: 4});"
           "  send({type: 7, object: o, signal: " + signal + "});"
           "  send({type: 8, object: o, signal: " + signal + "});"
           "  send({type: 9, object: o, property: " + property + ", value: 7});"
           "  send({type: 6, object: o, method: " + method("msgToQt(QString)") + ", args: ['{\"module\":\"m\"}'], id: id++});"
           "  send({type: 6, object: o, method: " + method("sysmsgToQt(QString)") + ", args: ['{}'], id: id++});"
           "  send({type: 6, object: o, method: " + method("msgToQtSwapped(QString)") + ", args: ['{}'], id: id++});"
           "  send({type: 6, object: o, method: " + method("acceptBulk()") + ", args: [], id: id++});"
           "  send({type: 6, object: o, method: 99999, args: [], id: id++});"
           " }"
           " setTimeout(round, 0);"
           "}"
           "round();</script>";
}

// Loads the flood into the view's page and gives the host's growth over `seconds`.
double measure(QWebEngineView *view, const QByteArray &page, int seconds)
{
    QEventLoop loop;
    QObject::connect(view->page(), &QWebEnginePage::loadFinished, &loop, &QEventLoop::quit);
    view->page()->setHtml(QString::fromUtf8(page), QUrl(QStringLiteral("http://foreign.test/")));
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    // The flood under way; then from here.
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double before = residentMiB();
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double after = residentMiB();
    view->page()->setHtml(QStringLiteral("<p>done</p>"));
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    return after - before;
}

} // namespace

int main(int argc, char **argv)
{
    KavriTest::prepareWebEngine();
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? qMax(1, atoi(argv[1])) : 60;
    // Qt warns of each refused property write and unknown method.
    qputenv("QT_LOGGING_RULES", "default.warning=false");

    for (const bool initOnly : {true, false}) {
    double bare = 0;
    {
        QWebEngineView plain;
        QWebChannel channel;
        BareObject object;
        channel.registerObject(QStringLiteral("WebEventDispatch"), &object);
        plain.page()->setWebChannel(&channel);
        plain.resize(400, 300);
        plain.show();
        bare = measure(&plain, floodPage(BareObject::staticMetaObject, initOnly), seconds);
    }
    double refused = 0;
    {
        WebEngineView view(QUrl(QStringLiteral("qrc:/nothing.html")));
        view.setNavigationRestricted(false);
        view.resize(400, 300);
        view.show();
        refused = measure(&view, floodPage(WebEventDispatch::staticMetaObject, initOnly), seconds);
    }
    const char *what = initOnly ? "init only" : "every message";
    std::printf("%-13s for %d s, refused page in a view: host grew %7.1f MiB\n", what, seconds, refused);
    std::printf("%-13s for %d s, bare QWebChannel:       host grew %7.1f MiB\n", what, seconds, bare);
    std::fflush(stdout);
    }
    return 0;
}

#include "refusedflood_bench.moc"
