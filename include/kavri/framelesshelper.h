// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_FRAMELESSHELPER_H
#define KAVRI_FRAMELESSHELPER_H

/*! \file
 * Kavri::FramelessHelper: a window without native frame that keeps native resizing, moving and maximising.
 */

#include <kavri/kavri_export.h>

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPoint>

#include <memory>

class QWidget;

namespace Kavri {

class FramelessBackend;

/*!
 * Makes a top-level widget a window without native frame that keeps native
 * resizing from its borders, moving from its title bar and maximising.
 *
 * The host forwards its widget's native events to nativeEvent() and returns
 * true at once when it does. Points away from the borders are asked through
 * checkTitleBar(), normally answered by the WebEngineView passed as
 * titleBarOwner.
 *
 * On Windows, points for which checkMaximizeButton() answers true (the page's
 * button marked data-kavri-maximize, when titleBarOwner is a WebEngineView)
 * are answered HTMAXBUTTON, which makes Windows 11 offer its snap layouts
 * there; a click on that button maximises or restores the window.
 *
 * Where no window manager asks hit tests (everywhere but Windows), the helper
 * watches the window's mouse events instead and asks checkTitleBar() on each
 * left press away from the borders; drags from the borders and the title bar
 * go to the window manager, and a double-click in the title bar maximises or
 * restores the window. There nativeEvent() answers nothing.
 *
 * Alt+Space opens the window's menu. On Windows the window keeps the
 * system's, with Windows' own keys for moving, sizing and snapping. Elsewhere,
 * where a window without frame has no such menu of the system's, the helper
 * opens its own: Restore, Move, Size, Minimise, Maximise and Close, at the
 * window's top-left corner. After Move or Size the arrow keys move the window
 * or its bottom-right corner by 10 pixels (1 with Ctrl) until Return, or
 * Escape, which puts it back; a click ends it too.
 */
class KAVRI_EXPORT FramelessHelper : public QObject
{
    Q_OBJECT
public:
    /*!
     * Makes \a hostWidget a frameless top-level window, right away.
     *
     * \a titleBarOwner, when it has the slots checkTitleBar(QPoint) and
     * checkMaximizeButton(QPoint) (a WebEngineView has), is connected to the
     * signals of the same names. With \a extendFrame true the frame's shadow
     * is drawn around the window on Windows; it does nothing elsewhere.
     */
    FramelessHelper(QWidget *hostWidget, QWidget *titleBarOwner = nullptr,
                    bool extendFrame = false, QObject *parent = nullptr);
    ~FramelessHelper() override;

    /*!
     * The result type of QWidget::nativeEvent(): qintptr from Qt 6 on, long
     * with Qt 5.
     */
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    using NativeEventResult = qintptr;
#else
    using NativeEventResult = long;
#endif

    /*!
     * Answers the host widget's native event, as QWidget::nativeEvent() does:
     * when it returns true, return true from the host's nativeEvent() with
     * \a result as it was set. Answers nothing outside Windows.
     */
    bool nativeEvent(const QByteArray &eventType, void *message, NativeEventResult *result);

Q_SIGNALS:
    /*!
     * Asks whether the global point \a pos (logical pixels) is in the title
     * bar, away from the borders; the last receiver's answer counts, and no
     * receiver means no title bar.
     */
    bool checkTitleBar(QPoint pos);
    /*!
     * Asks, on Windows, whether \a pos is on the maximise button, before
     * checkTitleBar(); no receiver means no button.
     */
    bool checkMaximizeButton(QPoint pos);

private:
    std::unique_ptr<FramelessBackend> backend;
};

} // namespace Kavri

#endif // KAVRI_FRAMELESSHELPER_H
