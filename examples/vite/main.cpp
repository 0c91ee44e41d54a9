// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The host of the Vite page: the bundle from kavri://app/ (or the dev
// server with --dev-url), a module "app" that greets and pushes the time.
#include <kavri/application.h>
#include <kavri/signaleventmodule.h>
#include <kavri/webengineview.h>

#include <QtCore/QCommandLineOption>
#include <QtCore/QTextStream>
#include <QtCore/QTime>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <memory>

// --self-test: the page goes to /settings, reloads there and reports to the
// module "self-test"; it passes when the report comes from the reloaded page.
static void startSelfTest(WebEngineView *view)
{
    // Both lambdas run after this function has returned, so the count lives on the heap, and each
    // lambda's copy of the pointer keeps it alive.
    auto documents = std::make_shared<int>(0);
    QObject::connect(view, &WebEngineView::pageConnected, view, [documents] { ++*documents; });
    auto *check = new SignalEventModule("self-test");
    QObject::connect(check, &SignalEventModule::onmessage, [documents](const std::string &event, json &envelope) {
        // The value() calls below throw on anything but an object, so other data is declined
        // before they are reached.
        if (event != "done" || !envelope["data"].is_object())
            return false;
        const json &data = envelope["data"];
        bool passed = data.value("passed", false);
        QString detail = QString::fromStdString(data.value("detail", std::string()));
        // The page's own verdict is not enough. A report with passed true and path "/settings"
        // still fails when *documents is 1, because a reload connects a second document and the
        // count must reach 2.
        if (passed && (data.value("path", std::string()) != "/settings" || *documents < 2)) {
            passed = false;
            detail = QStringLiteral("the report did not come from a reloaded /settings (%1 documents)").arg(*documents);
        }
        QTextStream(stderr) << "self-test " << (passed ? "passed" : "FAILED") << ": " << detail << '\n';
        QCoreApplication::exit(passed ? 0 : 1);
        return true;
    });
    view->addEventModule(check);
    // Without this limit a page that never reports would keep the event loop running for good.
    // With qApp as context the timer needs no owner here.
    QTimer::singleShot(60 * 1000, qApp, [] {
        QTextStream(stderr) << "self-test FAILED: the page reported nothing within 60 s\n";
        QCoreApplication::exit(1);
    });
}

int main(int argc, char **argv)
{
    Kavri::Application app(argc, argv, QStringLiteral("Kavri Vite"));
    const QCommandLineOption selfTest(QStringLiteral("self-test"),
                                      QStringLiteral("Let the page check the router and the bridge, then exit."));
    app.addOption(selfTest);
    return app.run([&] {
        QUrl page = app.pageUrl(QStringLiteral("/"));
        if (app.isSet(selfTest))
            page.setQuery(QStringLiteral("self-test"));
        // Deleted when closed; the application ends with it.
        auto *view = new WebEngineView(page);
        view->setAttribute(Qt::WA_DeleteOnClose);
        view->setWindowTitle(QStringLiteral("Kavri + Vite"));
        view->resize(800, 500);
        app.prepareView(view);

        auto *module = new SignalEventModule("app");
        QObject::connect(module, &SignalEventModule::onmessage, [](const std::string &event, json &envelope) {
            if (event != "hello")
                return false;
            const std::string name = envelope["data"].is_object() ? envelope["data"].value("page", "") : "";
            envelope["response"] = "Hello from the host, on the " + name + " page";
            return true;
        });
        view->addEventModule(module);
        auto *clock = new QTimer(module);
        QObject::connect(clock, &QTimer::timeout, module, [module] {
            module->send("clock", QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toStdString());
        });
        clock->start(1000);

        if (app.isSet(selfTest))
            startSelfTest(view);
        view->show();
    });
}
