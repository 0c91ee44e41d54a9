// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_PAGEBACKGROUND_H
#define KAVRI_PAGEBACKGROUND_H

#include <QtCore/QObject>

class QWebEngineView;

namespace Kavri {

/*
 * Gives the view's page the background its window can show (see
 * pageBackground()): white when the view is the window; else transparent
 * in a translucent top-level, and on Qt 5 everywhere; on Qt 6 elsewhere the
 * window's colour. Decided again whenever
 * the view may have changed windows or colours: when it is shown, moved to
 * another parent, or its palette changes, and for each new page. Opaque
 * while the fallback covers it.
 */
class PageBackground : public QObject
{
    Q_OBJECT
public:
    explicit PageBackground(QWebEngineView *view);

    void apply();
    // While the fallback covers the page.
    void setCovered(bool on)
    {
        covered = on;
        apply();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWebEngineView *view;
    bool covered = false;
};

} // namespace Kavri

#endif // KAVRI_PAGEBACKGROUND_H
