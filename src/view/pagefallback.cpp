// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "view/pagefallback.h"

#include "view/fallbackaccessible.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QTextDocumentFragment>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <QWebEnginePage>
#if QT_VERSION >= QT_VERSION_CHECK(6, 2, 0)
#include <QWebEngineLoadingInfo>
#endif
#include <QWebEngineView>

namespace Kavri {

namespace {

// Lays a native panel over the web view and keeps it in step with a small state machine. Load
// results, refusals and crashes go through advance(), which takes the next state from
// nextFallbackState(), rewrites the texts if that event decided the reason, and ends in refresh().
// There the panel is shown or hidden, and coveringChanged() is emitted when the covering flag
// flips. watch() binds the panel to a page and starts again from an empty state; events of the
// view keep size, stacking and window details right.
constexpr int BarHeight = 36;

// Makes a URL fit for the rich-text detail label: without user name and password, and escaped, so
// that an ampersand or angle bracket in it shows as a character and is not read as markup.
QString shown(const QUrl &url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo).toHtmlEscaped();
}

} // namespace

PageFallback::PageFallback(QWebEngineView *view, std::function<bool(const QUrl &)> allowed)
    : QWidget(view)
    , view(view)
    , allowed(std::move(allowed))
{
    setObjectName(QStringLiteral("kavriPageFallback"));
    // Its own background: under it is a page that shows nothing useful.
    setAutoFillBackground(true);
    setAttribute(Qt::WA_StyledBackground, true);
    hide();

    bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("kavriFallbackBar"));
    bar->setFixedHeight(BarHeight);
    bar->setAttribute(Qt::WA_StyledBackground, true);
    title = new QLabel(bar);
    title->setObjectName(QStringLiteral("kavriFallbackTitle"));
    close = new QPushButton(tr("Close"), bar);
    close->setObjectName(QStringLiteral("kavriFallbackClose"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(12, 4, 4, 4);
    barLayout->addWidget(title, 1);
    barLayout->addWidget(close);

    heading = new QLabel(this);
    heading->setObjectName(QStringLiteral("kavriFallbackHeading"));
    QFont bigger = heading->font();
    bigger.setPointSizeF(bigger.pointSizeF() * 1.4);
    bigger.setBold(true);
    heading->setFont(bigger);
    detail = new QLabel(this);
    detail->setObjectName(QStringLiteral("kavriFallbackDetail"));
    detail->setWordWrap(true);
    detail->setTextFormat(Qt::RichText);
    reload = new QPushButton(tr("Reload"), this);
    reload->setObjectName(QStringLiteral("kavriFallbackReload"));

    auto *body = new QVBoxLayout;
    body->setContentsMargins(32, 24, 32, 24);
    body->addStretch(1);
    body->addWidget(heading);
    body->addWidget(detail);
    body->addSpacing(12);
    body->addWidget(reload, 0, Qt::AlignLeft);
    body->addStretch(2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addLayout(body, 1);

    connect(close, &QPushButton::clicked, this, [this] { window()->close(); });
    connect(reload, &QPushButton::clicked, this, [this] {
        // After a failed first load the page may hold only the error page.
        if (state.shown == FallbackReason::LoadFailed && failedUrl.isValid())
            this->view->load(failedUrl);
        else
            this->view->reload();
    });
    // Reload first: it is what the fallback offers; Close after it. Outside
    // a dialog a button takes Return only when it is an auto default.
    setTabOrder(reload, close);
    reload->setAutoDefault(true);
    close->setAutoDefault(true);
    view->installEventFilter(this);
    installFallbackAccessibility();
}

void PageFallback::watch(QWebEnginePage *watched)
{
    // Drops just the connections made here for the old page; its later signals must not move the
    // state kept for the new one.
    for (const QMetaObject::Connection &connection : qAsConst(connections))
        disconnect(connection);
    connections.clear();
    page = watched;
    state = FallbackState();
    lastLoaded = QUrl();
    // With the state empty this hides the panel left from the previous page and, if it was
    // covering, tells that it no longer does.
    refresh();
    if (!watched)
        return;
    // Matters only after a refusal: arriving at a URL the bridge answers is told to the state
    // machine, even if no load signal comes with it.
    connections << connect(watched, &QWebEnginePage::urlChanged, this, [this](const QUrl &url) {
        if (state.documentRefused && allowed(url))
            advance(PageEvent::Accepted);
    });
#if QT_VERSION >= QT_VERSION_CHECK(6, 2, 0)
    // A stopped load (by the host, or a navigation turned back) left the
    // document before it in place: no failure.
    connections << connect(watched, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            advance(PageEvent::LoadStarted);
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            advance(PageEvent::LoadSucceeded);
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            advance(PageEvent::LoadFailed, info.url());
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            break;
        }
    });
#else
    connections << connect(watched, &QWebEnginePage::loadStarted, this, [this] {
        ++loadNumber;
        advance(PageEvent::LoadStarted);
    });
    connections << connect(watched, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (ok) {
            lastLoaded = page->url();
            advance(PageEvent::LoadSucceeded);
            return;
        }
        // Taken now and captured by value, because the script's answer below arrives later, when
        // the page may be asked for something else.
        const QUrl failed = page->requestedUrl();
        // Nothing has loaded since watch(), so there is no earlier document that a stopped load
        // could have left in place.
        if (lastLoaded.isEmpty()) {
            advance(PageEvent::LoadFailed, failed);
            return;
        }
        // Qt 5 tells a stopped load as a failed one. Stopped, it left the
        // document that loaded last, which still draws; failed, Chromium's
        // error page or nothing replaced it.
        const quint64 asked = loadNumber;
        const QPointer<PageFallback> self(this);
        // The page itself is asked what it holds. If A loaded last and a load of B was stopped,
        // the answer is still A and nothing happens; if B failed and its error page took over, the
        // answer differs from A and the failure is reported.
        page->runJavaScript(QStringLiteral("location.href"), [self, asked, failed](const QVariant &href) {
            // The answer is asynchronous: the panel may be gone, or a newer load may have raised
            // loadNumber, say from 4 to 5, and then this answer is about a load that no longer
            // counts.
            if (!self || self->loadNumber != asked)
                return;
            if (QUrl(href.toString()) != self->lastLoaded)
                self->advance(PageEvent::LoadFailed, failed);
        });
    });
#endif
}

void PageFallback::documentRefused(const QUrl &url)
{
    advance(PageEvent::Refused, url);
}

void PageFallback::rendererLost()
{
    // Without a page the URL is empty, and advance() then keeps the failedUrl it already had.
    advance(PageEvent::Crashed, page ? page->url() : QUrl());
}

void PageFallback::setFallbackEnabled(bool on)
{
    // The state goes on advancing while the panel is switched off, so switching it on shows a
    // current failure at once.
    enabled = on;
    refresh();
}

bool PageFallback::isTitleBar(QPoint global) const
{
    // The bar is visible only over a frameless window, so elsewhere no point counts as title bar.
    if (!isVisible() || !bar->isVisible())
        return false;
    const QPoint local = bar->mapFromGlobal(global);
    // The button is a child of the bar, so its geometry is in the same coordinates as local.
    return bar->rect().contains(local) && !close->geometry().contains(local);
}

bool PageFallback::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view) {
        switch (event->type()) {
        case QEvent::Resize:
            // No layout of the view manages the panel, so it has to follow the size by hand.
            setGeometry(view->rect());
            break;
        case QEvent::ChildAdded:
            // Qt adds the widget that draws the page when it likes, and its
            // layout raises it after telling: stay on top of it.
            QMetaObject::invokeMethod(this, [this] {
                // Checked when the queued call runs, as the panel may have been hidden in between.
                if (isVisible())
                    coverPage();
            }, Qt::QueuedConnection);
            break;
        case QEvent::ParentChange:
        case QEvent::Show:
            // The view may be in another top-level now, whose title and frameless flag have to be
            // read again.
            refresh();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PageFallback::advance(PageEvent event, const QUrl &url)
{
    state = nextFallbackState(state, event);
    // The event that decided what shows tells the URL and the words.
    const bool decided = (event == PageEvent::LoadFailed && state.shown == FallbackReason::LoadFailed)
        || (event == PageEvent::Crashed && state.shown == FallbackReason::Crashed)
        || (event == PageEvent::Refused && state.shown == FallbackReason::Refused);
    if (decided) {
        if (url.isValid())
            failedUrl = url;
        switch (state.shown) {
        case FallbackReason::LoadFailed:
            heading->setText(tr("The page could not be loaded"));
            detail->setText(tr("%1 did not answer. Check that it is available, then reload.").arg(shown(failedUrl)));
            break;
        case FallbackReason::Crashed:
            heading->setText(tr("The page stopped working"));
            detail->setText(tr("The process that showed %1 ended.").arg(shown(failedUrl)));
            break;
        case FallbackReason::Refused:
            heading->setText(tr("This page cannot be shown here"));
            detail->setText(tr("%1 is not one of the pages this application works with.").arg(shown(failedUrl)));
            break;
        case FallbackReason::None:
            break;
        }
        // What a screen reader says of the alert: the words on it.
        setAccessibleName(heading->text());
        setAccessibleDescription(QTextDocumentFragment::fromHtml(detail->text()).toPlainText());
    }
    refresh();
}

void PageFallback::refresh()
{
    if (!enabled || state.shown == FallbackReason::None) {
        // Hiding moves the focus on by itself: ask where it is first.
        const QWidget *focus = QApplication::focusWidget();
        const bool focusHere = isVisible() && (!focus || isAncestorOf(focus));
        hide();
        uncoverPage(focusHere);
        return;
    }
    QWidget *top = window();
    // Only a frameless window has lost its title bar with the page.
    bar->setVisible(top->windowFlags().testFlag(Qt::FramelessWindowHint));
    title->setText(top->windowTitle());
    setGeometry(view->rect());
    show();
    coverPage();
}

void PageFallback::coverPage()
{
    raise();
    // The page's widget may be new (after a crash): each time.
    quietPage();
    if (!covering) {
        covering = true;
        fallbackCoverChanged(view);
        Q_EMIT coveringChanged(true);
    }
}

void PageFallback::quietPage()
{
    // Focus in the page, or nowhere in the window (the dead renderer's
    // widget had it), comes to the fallback; the host's other widgets keep it.
    const QWidget *focus = window()->focusWidget();
    const bool focusInPage = !focus || focus == view || (view->isAncestorOf(focus) && !isAncestorOf(focus));
    const QList<QWidget *> widgets = view->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *widget : widgets) {
        if (widget == this || widget->focusPolicy() == Qt::NoFocus)
            continue;
        quieted.append(qMakePair(QPointer<QWidget>(widget), widget->focusPolicy()));
        widget->setFocusPolicy(Qt::NoFocus);
    }
    if (focusInPage)
        reload->setFocus(Qt::OtherFocusReason);
}

void PageFallback::uncoverPage(bool focusBack)
{
    for (const auto &widget : qAsConst(quieted)) {
        if (widget.first)
            widget.first->setFocusPolicy(widget.second);
    }
    quieted.clear();
    if (focusBack)
        view->setFocus(Qt::OtherFocusReason);
    if (covering) {
        covering = false;
        fallbackCoverChanged(view);
        Q_EMIT coveringChanged(false);
    }
}

} // namespace Kavri
