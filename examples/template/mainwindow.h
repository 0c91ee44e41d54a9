// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

class QFramelessHelper;
class WebEngineView;

// A frameless window filled by the page, which draws its own title bar.
class MainWindow : public QWidget
{
public:
    explicit MainWindow(const QUrl &page, QWidget *parent = nullptr);

    WebEngineView *view() const { return webView; }

protected:
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;
#else
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;
#endif

private:
    WebEngineView *webView;
    QFramelessHelper *frameless;
};

#endif // MAINWINDOW_H
