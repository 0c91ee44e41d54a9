// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef SHOWCASE_SHOWCASEWINDOW_H
#define SHOWCASE_SHOWCASEWINDOW_H

#include <kavri/eventmodule.h>

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QFramelessHelper;
class Showcase;
class WebEngineView;
class WindowModule;

// A frameless top-level window whose page draws the title bar.
class ShowcaseWindow : public QWidget
{
    Q_OBJECT
public:
    ShowcaseWindow(Showcase *showcase, int windowId);

    WebEngineView *view() const { return webView; }
    int id() const { return windowId; }
    json state() const;

protected:
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;
    void changeEvent(QEvent *event) override;

private:
    Showcase *showcase;
    int windowId;
    WebEngineView *webView;
    QFramelessHelper *frameless;
    QPointer<WindowModule> windowModule;
};

#endif // SHOWCASE_SHOWCASEWINDOW_H
