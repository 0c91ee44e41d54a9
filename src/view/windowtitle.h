// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_WINDOWTITLE_H
#define KAVRI_WINDOWTITLE_H

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

class QWebEnginePage;
class QWebEngineView;

namespace Kavri {

/*
 * Puts the page's title on the view's window, which is what a screen reader
 * announces when the user switches windows, unless the window's title is the
 * host's own (titleFollowsPage()).
 */
class WindowTitle : public QObject
{
    Q_OBJECT
public:
    explicit WindowTitle(QWebEngineView *view);

    void watch(QWebEnginePage *page);
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply();

    QWebEngineView *view;
    QPointer<QWebEnginePage> page;
    QMetaObject::Connection connection;
    QString lastSet;
    bool enabled = true;
};

} // namespace Kavri

#endif // KAVRI_WINDOWTITLE_H
