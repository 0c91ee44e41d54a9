// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The window tst_waylandinput.py drives through the compositor: a frameless
// 800x600 window (the helper's) on waylandpage.html, with the window module
// behind the page's buttons. Prints "title <title>" whenever the page's title
// changes (the page puts there what it was told) and "pressed" when a press
// reaches the window; ends when the window closes.
#include "webengineenv.h"

#include <kavri/framelesshelper.h>
#include <kavri/webengineview.h>
#include <kavri/windowmodule.h>

#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <cstdio>

namespace {

// Ahead of the helper's own filter, installed before it.
class PressPrinter : public QObject
{
protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            std::printf("pressed\n");
            std::fflush(stdout);
        }
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    KavriTest::prepareWebEngine();
    QApplication app(argc, argv);
    QWidget window;
    auto *view = new Kavri::WebEngineView(QUrl(QStringLiteral("qrc:/wayland/waylandpage.html")), &window);
    Kavri::FramelessHelper frameless(&window, view);
    view->addEventModule(new Kavri::WindowModule(&window));
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    window.resize(800, 600);
    QObject::connect(view, &QWebEngineView::titleChanged, [](const QString &title) {
        std::printf("title %s\n", title.toUtf8().constData());
        std::fflush(stdout);
    });
    window.show();
    PressPrinter presses;
    window.windowHandle()->installEventFilter(&presses);
    return app.exec();
}
