// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "showcasewindow.h"

#include "modules.h"
#include "showcase.h"

#include <kavri/framelesshelper.h>
#include <kavri/notificationmodule.h>
#include <kavri/singleinstance.h>
#include <kavri/traymodule.h>
#include <kavri/webengineview.h>
#include <kavri/windowstate.h>

#include <QtCore/QUrlQuery>
#include <QtWidgets/QVBoxLayout>

// Where Qt 5 and Qt 6 keep them apart.
#include <QKeySequence>
#include <QShortcut>
#include <QWebEnginePage>

// Builds one top-level window around a web view and gives the page its host modules, then forwards
// native messages and toggles the developer tools. The constructor puts the window's id and its
// tour role into the page's URL, creates the view and the frameless helper, and registers the
// modules, which the view owns. Modules of different windows meet through the Showcase and its
// counter share, so the Showcase must outlive the window. Window 1 has extra duties: it becomes
// the single instance's window and, outside the tour, restores its saved state.
ShowcaseWindow::ShowcaseWindow(Showcase *showcase, int windowId)
    : showcase(showcase)
    , windowId(windowId)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Kavri Showcase — window %1").arg(windowId));
    setMinimumSize(860, 560);
    resize(1280, 820);

    QUrl url(QStringLiteral("qrc:///showcase/index.html"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("window"), QString::number(windowId));
    // The first window's page gets tour=1 and later ones tour=peer, so the second window loads
    // index.html?window=2&tour=peer.
    if (showcase->touring())
        query.addQueryItem(QStringLiteral("tour"), windowId == 1 ? QStringLiteral("1") : QStringLiteral("peer"));
    url.setQuery(query);

    webView = new WebEngineView(url, this);
    auto *layout = new QVBoxLayout(this);
    // Without margins the page reaches the window's edges, which the title bar it draws and the
    // capture of the screen both count on.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(webView);

    // The view answers the helper's hit tests from the regions the page reports.
    frameless = new Kavri::FramelessHelper(this, webView, true, this);

    // F12 anywhere in the window, the page included.
    auto *devToolsKey = new QShortcut(QKeySequence(Qt::Key_F12), this);
    connect(devToolsKey, &QShortcut::activated, this, &ShowcaseWindow::toggleDevTools);

    auto *window = new ShowcaseWindowModule(showcase, this);
    auto *demo = new DemoModule;
    SignalEventModule *prefs = createPrefsModule(showcase);
    // The same share joins two modules here and those of the other windows, so it belongs to no
    // single view.
    CounterShare *share = showcase->counterShare();
    demo->addShareEventModule(share);
    prefs->addShareEventModule(share);

    webView->addEventModule(window, Kavri::Ownership::ViewOwns);
    webView->addEventModule(demo, Kavri::Ownership::ViewOwns);
    webView->addEventModule(prefs, Kavri::Ownership::ViewOwns);
    webView->addEventModule(new ClockModule, Kavri::Ownership::ViewOwns);
    webView->addEventModule(new MenuModule(showcase), Kavri::Ownership::ViewOwns);
    webView->addEventModule(new SlowModule, Kavri::Ownership::ViewOwns);
    webView->addEventModule(new WordsModule, Kavri::Ownership::ViewOwns);
    webView->addEventModule(new HubModule(showcase, windowId), Kavri::Ownership::ViewOwns);
    if (showcase->touring())
        webView->addEventModule(new TourModule(showcase), Kavri::Ownership::ViewOwns);

    // The desktop services, for the showcase's own pages only.
    const QList<QUrl> own{QUrl(QStringLiteral("qrc:/"))};
    webView->addEventModule(new Kavri::NotificationModule, Kavri::Ownership::ViewOwns, own);
    webView->addEventModule(new Kavri::TrayModule, Kavri::Ownership::ViewOwns, own);
    // Null when the options carry no instance. Each window gets a module of its own from it, but
    // only window 1 is set as its window.
    if (Kavri::SingleInstance *instance = showcase->singleInstance()) {
        webView->addEventModule(instance->createModule(), Kavri::Ownership::ViewOwns, own);
        if (windowId == 1)
            instance->setWindow(this);
    }
    // The first window comes back where it was; the tour's always starts alike.
    if (windowId == 1 && !showcase->touring())
        (new Kavri::WindowState(this))->restore();
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
bool ShowcaseWindow::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
#else
bool ShowcaseWindow::nativeEvent(const QByteArray &eventType, void *message, long *result)
#endif
{
    // Messages that arrive before the helper is stored, and those it does not handle, take
    // QWidget's usual path.
    if (frameless && frameless->nativeEvent(eventType, message, result))
        return true;
    return QWidget::nativeEvent(eventType, message, result);
}

void ShowcaseWindow::toggleDevTools()
{
    // Closing deletes the tools window, whether by F12 or by its own close button, and the
    // QPointer then turns null, so the next F12 builds a new one.
    if (devTools) {
        devTools->close();
        return;
    }
    // A window of its own, deleted with this one at the latest.
    devTools = new QWebEngineView(this);
    devTools->setWindowFlag(Qt::Window);
    devTools->setAttribute(Qt::WA_DeleteOnClose);
    devTools->setWindowTitle(QStringLiteral("DevTools — %1").arg(windowTitle()));
    webView->page()->setDevToolsPage(devTools->page());
    devTools->resize(1000, 700);
    devTools->show();
}
