// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_USERGESTURE_H
#define KAVRI_USERGESTURE_H

#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace Kavri {

/*
 * Whether the user has just acted on a view: a click or a key press on it
 * or on a widget inside it (Qt's render widget) within the last five
 * seconds, as long as a browser lets a click open a window. Qt tells the
 * page's navigation callbacks nothing of the kind, and a page's script can
 * make no Qt input event.
 */
class UserGesture : public QObject
{
public:
    explicit UserGesture(QWidget *view);
    ~UserGesture() override;

    bool isActive() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> view;
    QElapsedTimer sinceInput;
};

} // namespace Kavri

#endif // KAVRI_USERGESTURE_H
