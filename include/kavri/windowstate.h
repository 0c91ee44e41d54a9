// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_WINDOWSTATE_H
#define KAVRI_WINDOWSTATE_H

/*! \file
 * Kavri::WindowState: a window's place kept across runs.
 */

#include <kavri/kavri_export.h>

#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace Kavri {

class WindowStatePrivate;

/*!
 * Keeps a top-level window's position, size, maximised state and screen in
 * the application's own settings (QSettings of its organisation and name,
 * under "kavri/windows/<key>") and puts the window back there on the next
 * run.
 *
 * \code
 * WebEngineView view(url);
 * Kavri::WindowState place(&view);
 * place.restore(); // before show()
 * view.show();
 * \endcode
 *
 * It saves when the window is closed or hidden and when the application
 * quits. On restore, a window whose screen is gone goes to the screen that
 * holds most of it, else to the primary one, centred there when it was not
 * over it; it is never larger than the screen's available area nor partly
 * outside it, and it is maximised on that screen if it was.
 */
class KAVRI_EXPORT WindowState : public QObject
{
    Q_OBJECT
public:
    /*!
     * Keeps the place of \a window's top-level window under \a key; a
     * child of that window, so it goes with it.
     */
    explicit WindowState(QWidget *window, const QString &key = QStringLiteral("main"));
    ~WindowState() override;

    /*!
     * Puts the window where it was saved, or centres it on the primary
     * screen at its present size when nothing was; call it before showing
     * the window. Returns whether a saved place was found.
     */
    bool restore();
    /*! Saves the window's place now. */
    void save();

protected:
    /*! Follows the window's moves, resizes, close and hide. */
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<WindowStatePrivate> d;
};

} // namespace Kavri

#endif // KAVRI_WINDOWSTATE_H
