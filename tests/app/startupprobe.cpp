// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// startupprobe <mode> [arguments...]: one way of starting an application,
// for tst_startup to run as a process of its own (a start-up happens once
// per process). It says what it saw on standard output, one line each.
#include <kavri/application.h>
#include <kavri/appscheme.h>
#include <kavri/commandmodule.h>
#include <kavri/eventmodule.h>
#include <kavri/webengineview.h>

#include <QtCore/QProcess>
#include <QWebEngineProfile>
#include <QtCore/QTextStream>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

void say(const QString &line)
{
    QTextStream(stdout) << line << '\n';
}

// What the fallback says, once the view has had time to load.
void reportFallback(WebEngineView *view)
{
    QTimer::singleShot(3000, view, [view] {
        auto *detail = view->findChild<QLabel *>(QStringLiteral("kavriFallbackDetail"));
        say(QStringLiteral("fallback: ") + (detail && detail->isVisible() ? detail->text() : QStringLiteral("none")));
        QCoreApplication::exit(0);
    });
}

// The colour most of the view's middle shows on the screen, asked of the X server.
void reportScreen(WebEngineView *view)
{
    QObject::connect(view, &QWebEngineView::loadFinished, view, [view] {
        QTimer::singleShot(1500, view, [view] {
            QProcess import;
            import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
            const QImage screen = import.waitForFinished(20000) ? QImage::fromData(import.readAllStandardOutput(), "PNG") : QImage();
            if (screen.isNull()) {
                say(QStringLiteral("screen: not captured"));
            } else {
                // Below the page's one line of text, away from the edges.
                const QRect area(view->mapToGlobal(QPoint(20, 60)), view->size() - QSize(40, 80));
                QMap<QRgb, int> counts;
                for (int y = area.top(); y < area.bottom(); y += 5) {
                    for (int x = area.left(); x < area.right(); x += 5)
                        ++counts[screen.pixel(x, y)];
                }
                QRgb most = 0;
                for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
                    if (it.value() > counts.value(most))
                        most = it.key();
                }
                say(QStringLiteral("screen: ") + QColor(most).name());
            }
            QCoreApplication::exit(0);
        });
    });
}

// "a\u00e9\U0001F600" count times: one-, two- and four-byte characters.
std::string largeText(std::size_t count)
{
    std::string text;
    text.reserve(count * 7);
    for (std::size_t i = 0; i < count; ++i)
        text += "a\xc3\xa9\xf0\x9f\x98\x80";
    return text;
}

// Answers and pushes the page's large texts, and says what the page saw.
class LargeTexts : public EventModule
{
public:
    LargeTexts() : EventModule("probe") {}
    bool onMessage(const std::string &event, json &parameter) override
    {
        const json &data = parameter["data"];
        if (event == "done") {
            say(QStringLiteral("large texts: ") + QString::fromStdString(data.is_string() ? data.get<std::string>() : ""));
            QCoreApplication::exit(0);
        } else if (event == "big" && data.is_number_unsigned()) {
            parameter["response"] = largeText(data.get<std::size_t>());
        } else if (event == "push" && data.is_number_unsigned()) {
            send("big", largeText(data.get<std::size_t>()));
            parameter["response"] = true;
        } else {
            return false;
        }
        return true;
    }
};

} // namespace

int main(int argc, char **argv)
{
    const QByteArray mode = argc > 1 ? argv[1] : "";
    if (mode == "bulk-late") {
        // A profile before the first view: too late for the bulk scheme.
        QApplication app(argc, argv);
        QWebEngineProfile::defaultProfile();
        LargeTexts module;
        WebEngineView view(QUrl(QStringLiteral("qrc:/probe/bulk.html")));
        view.addEventModule(&module, Kavri::Ownership::HostOwns);
        view.resize(400, 300);
        view.show();
        // A second view is told nothing new.
        std::make_unique<WebEngineView>(QUrl(QStringLiteral("about:blank")));
        QTimer::singleShot(30000, qApp, [] {
            say(QStringLiteral("large texts: no outcome"));
            QCoreApplication::exit(1);
        });
        return app.exec();
    }
    if (mode == "profile-first" || mode == "no-scheme") {
        // The order a hand-written main() gets wrong.
        QApplication app(argc, argv);
        if (mode == "profile-first") {
            QWebEngineProfile::defaultProfile();
            Kavri::AppScheme::registerScheme();
        }
        WebEngineView view(Kavri::AppScheme::url(QStringLiteral("/index.html")));
        view.resize(400, 300);
        view.show();
        reportFallback(&view);
        return app.exec();
    }
    if (mode == "after-qapplication") {
        QApplication first(argc, argv);
        Kavri::Application app(argc, argv);
        return app.run([] { QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); }); });
    }

    // The others start as an application should: with Kavri::Application,
    // with the probe's arguments after the mode.
    int count = argc - 1;
    char **rest = argv + 1;
    rest[0] = argv[0];
    Kavri::Application app(count, rest, QStringLiteral("startupprobe"));
    app.addModule([] {
        auto *module = new CommandModule("probe");
        module->command("ping", {"text"}, [](const std::string &text) { return text; });
        return module;
    });
    return app.run([&] {
        say(QStringLiteral("started"));
        WebEngineView *view = app.createView(QStringLiteral("/index.html"));
        view->resize(400, 300);
        view->show();
        if (mode == "close-window") {
            // With DevTools open (--dev-url): closing the one window ends the
            // application, also when the window and its view stay (as one on
            // the stack of main() does).
            view->setAttribute(Qt::WA_DeleteOnClose, false);
            QTimer::singleShot(2000, view, [view] {
                say(QStringLiteral("windows: %1").arg(QApplication::topLevelWidgets().size()));
                view->close();
            });
            QTimer::singleShot(20000, qApp, [] {
                say(QStringLiteral("still running"));
                QCoreApplication::exit(3);
            });
        } else if (mode == "screen") {
            reportScreen(view);
        } else {
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
    });
}
