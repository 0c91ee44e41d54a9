#include "showcasewindow.h"

#include "modules.h"
#include "showcase.h"

#include <kavri/qframelesshelper.h>
#include <kavri/webengineview.h>

#include <QtCore/QUrlQuery>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QVBoxLayout>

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
    if (showcase->touring())
        query.addQueryItem(QStringLiteral("tour"), windowId == 1 ? QStringLiteral("1") : QStringLiteral("peer"));
    url.setQuery(query);

    webView = new WebEngineView(url, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(webView);

    // The view answers the helper's hit tests from the regions the page reports.
    frameless = new QFramelessHelper(this, webView, true, this);

    auto *window = new WindowModule(showcase, this);
    windowModule = window;
    auto *demo = new DemoModule;
    SignalEventModule *prefs = createPrefsModule(showcase);
    CounterShare *share = showcase->counterShare();
    demo->addShareEventModule(share);
    prefs->addShareEventModule(share);

    webView->addEventModule(window, true);
    webView->addEventModule(demo, true);
    webView->addEventModule(prefs, true);
    webView->addEventModule(new ClockModule, true);
    webView->addEventModule(new MenuModule(showcase), true);
    webView->addEventModule(new HubModule(showcase, windowId), true);
    if (showcase->touring())
        webView->addEventModule(new TourModule(showcase), true);

    webView->installEventFilter(this);
    for (QWidget *child : webView->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->installEventFilter(this);
}

json ShowcaseWindow::state() const
{
    return {{"id", windowId},
            {"maximized", isMaximized()},
            {"minimized", isMinimized()},
            {"windows", showcase->windowCount()}};
}

bool ShowcaseWindow::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    if (frameless->nativeEvent(eventType, message, result))
        return true;
    return QWidget::nativeEvent(eventType, message, result);
}

void ShowcaseWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && windowModule)
        windowModule->pushState();
}

// Window systems that ask no hit tests (X11, Wayland) never make the title
// bar a caption or the edges resize borders, so a press there starts the
// move or resize here, decided by the same regions. On Windows such presses
// do not reach the page at all.
bool ShowcaseWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == webView) {
        // The view renders into a child widget, made anew with a new renderer.
        if (event->type() == QEvent::ChildAdded) {
            QObject *child = static_cast<QChildEvent *>(event)->child();
            if (child->isWidgetType())
                child->installEventFilter(this);
        }
        return false;
    }
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    QWindow *handle = windowHandle();
    if (event->type() == QEvent::MouseButtonPress && handle && !isMaximized()) {
        const QPoint local = mapFromGlobal(mouse->globalPos());
        constexpr int border = 4;
        Qt::Edges edges;
        if (local.x() < border)
            edges |= Qt::LeftEdge;
        if (local.x() >= width() - border)
            edges |= Qt::RightEdge;
        if (local.y() < border)
            edges |= Qt::TopEdge;
        if (local.y() >= height() - border)
            edges |= Qt::BottomEdge;
        if (edges && handle->startSystemResize(edges))
            return true;
    }
    if (!webView->checkTitleBar(mouse->globalPos()))
        return false;
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (isMaximized())
            showNormal();
        else
            showMaximized();
    } else if (handle) {
        handle->startSystemMove();
    }
    return true;
}
