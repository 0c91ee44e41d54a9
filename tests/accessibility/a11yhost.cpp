// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The window tst_atspi.py reads over AT-SPI: a frameless window (the helper's) with a view
// on the test page ("page"; "crash" the same without crash recovery, so that
// the fallback covers it once the test killed the renderer), or on an address
// that refuses connections, so that the fallback covers it ("fallback").
#include "webengineenv.h"

#include <kavri/eventmodule.h>
#include <kavri/framelesshelper.h>
#include <kavri/webengineview.h>

#include <QtCore/QTextStream>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <cstdio>

namespace {

class MenuModule : public Kavri::EventModule
{
public:
    MenuModule() : EventModule("menu") {}
    void contextMenu(const json &, QMenu *menu) override
    {
        menu->addAction(QStringLiteral("Open"));
        menu->addAction(QStringLiteral("Delete"));
    }
};

} // namespace

int main(int argc, char **argv)
{
    KavriTest::prepareWebEngine();
    QApplication app(argc, argv);
    const QString mode = app.arguments().value(1);
    // Port 9 (discard) refuses at once on a machine without the service.
    const QUrl url = mode == QLatin1String("fallback") ? QUrl(QStringLiteral("http://127.0.0.1:9/"))
                                                       : QUrl(QStringLiteral("qrc:/a11y/a11ypage.html"));
    QWidget window;
    auto *view = new Kavri::WebEngineView(url, &window);
    Kavri::FramelessHelper frameless(&window, view);
    view->addEventModule(new MenuModule);
    if (mode == QLatin1String("crash"))
        view->setCrashRecoveryEnabled(false);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    window.setGeometry(100, 100, 800, 600);
    window.show();
    QObject::connect(view, &QWebEngineView::loadFinished, [&](bool ok) {
        std::printf("loaded %d\n", ok ? 1 : 0);
        std::fflush(stdout);
    });
    return app.exec();
}
