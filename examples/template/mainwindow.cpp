// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "mainwindow.h"

#include <kavri/webengineview.h>
#include <kavri/windowmodule.h>

#include <QtWidgets/QVBoxLayout>

MainWindow::MainWindow(const QUrl &page, QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Kavri Template"));
    resize(900, 600);

    webView = new WebEngineView(page, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(webView);

    // Native resizing and moving; the view answers which points are title bar.
    frameless = new QFramelessHelper(this, webView, false, this);

    // The view owns its modules. "window" serves the page's title-bar buttons.
    webView->addEventModule(new WindowModule(this));
}

bool MainWindow::nativeEvent(const QByteArray &eventType, void *message, QFramelessHelper::NativeEventResult *result)
{
    // The helper first: on Windows it answers the hit tests of the missing frame.
    if (frameless->nativeEvent(eventType, message, result))
        return true;
    return QWidget::nativeEvent(eventType, message, result);
}
