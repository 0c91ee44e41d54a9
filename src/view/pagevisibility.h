// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_PAGEVISIBILITY_H
#define KAVRI_PAGEVISIBILITY_H

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QWebEngineView;
class QWidget;

namespace Kavri {

/*
 * Shows the page again when its window shows it but Chromium was left
 * believing it hidden. Qt hides a window's widgets when it is minimised; on
 * Wayland, where the compositor may ignore the request (sway) and Qt drops
 * the state again at once, the page can stay hidden in a window on the
 * screen: it draws no frame and takes no input, a dead page to the user.
 */
class PageVisibility : public QObject
{
    Q_OBJECT
public:
    explicit PageVisibility(QWebEngineView *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow();
    void check();

    QWebEngineView *view;
    QPointer<QWidget> window;
};

} // namespace Kavri

#endif // KAVRI_PAGEVISIBILITY_H
