// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_PAGEFALLBACK_H
#define KAVRI_PAGEFALLBACK_H

#include "view/screenrules.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QWebEnginePage;
class QWebEngineView;

namespace Kavri {

/*
 * A native widget over the view while its page cannot draw: the load failed,
 * the renderer died and is not being reloaded, or the bridge refused the
 * document. It says what went wrong and offers Reload; in a frameless window
 * it also brings a bar that moves the window (the view answers its hit tests
 * from it) and a Close button, since the page's own title bar is gone.
 * It goes when a load finishes with a document that may use the bridge.
 * While it covers the page it takes the keyboard focus from the page, whose
 * widgets leave the focus chain, and assistive technology sees it, an alert
 * named by its heading, in place of the document under it; focus goes back
 * to the page when the page is back.
 *
 * Object names for style sheets: kavriPageFallback, kavriFallbackBar,
 * kavriFallbackTitle, kavriFallbackClose, kavriFallbackHeading,
 * kavriFallbackDetail, kavriFallbackReload.
 */
class PageFallback : public QWidget
{
    Q_OBJECT
public:
    // allowed tells whether the bridge answers a document at a URL.
    PageFallback(QWebEngineView *view, std::function<bool(const QUrl &)> allowed);

    void watch(QWebEnginePage *page);
    void documentRefused(const QUrl &url);
    // The renderer died and nothing reloads it.
    void rendererLost();

    void setFallbackEnabled(bool enabled);
    bool isFallbackEnabled() const { return enabled; }
    FallbackReason reason() const { return state.shown; }
    // True when the global point is on the bar, off its button.
    bool isTitleBar(QPoint global) const;
    // Shown over the page, which is then out of the focus chain.
    bool isCovering() const { return covering; }

Q_SIGNALS:
    // Over a transparent page Qt 5 draws the page's surface above every other
    // widget of the window, whatever their order: the page is opaque while
    // the fallback covers it.
    void coveringChanged(bool covering);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void advance(PageEvent event, const QUrl &url = QUrl());
    void refresh();
    void coverPage();
    void uncoverPage(bool focusBack);
    void quietPage();

    QWebEngineView *view;
    QPointer<QWebEnginePage> page;
    QList<QMetaObject::Connection> connections;
    std::function<bool(const QUrl &)> allowed;
    // Counts loads, so that a late answer about one is not taken for the next.
    quint64 loadNumber = 0;
    QUrl lastLoaded;
    FallbackState state;
    QUrl failedUrl;
    bool enabled = true;
    bool covering = false;
    QWidget *bar;
    QLabel *title;
    QPushButton *close;
    QPushButton *reload;
    // The view's own widgets that took focus before it was covered.
    QList<QPair<QPointer<QWidget>, Qt::FocusPolicy>> quieted;
    QLabel *heading;
    QLabel *detail;
};

} // namespace Kavri

#endif // KAVRI_PAGEFALLBACK_H
