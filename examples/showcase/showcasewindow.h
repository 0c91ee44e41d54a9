// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef SHOWCASE_SHOWCASEWINDOW_H
#define SHOWCASE_SHOWCASEWINDOW_H

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QWebEngineView;
class Showcase;
namespace Kavri {
class FramelessHelper;
class WebEngineView;
}

// A frameless top-level window whose page draws the title bar.
class ShowcaseWindow : public QWidget
{
    Q_OBJECT
public:
    ShowcaseWindow(Showcase *showcase, int windowId);

    Kavri::WebEngineView *view() const { return webView; }
    int id() const { return windowId; }

protected:
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;
#else
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;
#endif

private:
    void toggleDevTools();

    Showcase *showcase;
    int windowId;
    Kavri::WebEngineView *webView;
    // Null until the helper's constructor, which already sends the window messages, returns.
    Kavri::FramelessHelper *frameless = nullptr;
    QPointer<QWebEngineView> devTools;
};

#endif // SHOWCASE_SHOWCASEWINDOW_H
