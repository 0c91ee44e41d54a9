// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <kavri/qframelesshelper.h>

#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

namespace Kavri {
class EventModule;
class WebEngineView;
}

// A frameless window filled by the page, which draws its own title bar.
class MainWindow : public QWidget
{
public:
    // The view takes over appModule, made with new.
    MainWindow(const QUrl &page, Kavri::EventModule *appModule, QWidget *parent = nullptr);

    Kavri::WebEngineView *view() const { return webView; }

protected:
    // The result is a long with Qt 5, a qintptr with Qt 6.
    bool nativeEvent(const QByteArray &eventType, void *message, QFramelessHelper::NativeEventResult *result) override;

private:
    Kavri::WebEngineView *webView;
    QFramelessHelper *frameless;
};

#endif // MAINWINDOW_H
