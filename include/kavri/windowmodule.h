// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_WINDOWMODULE_H
#define KAVRI_WINDOWMODULE_H

/*! \file
 * WindowModule: the built-in module behind a page's title-bar buttons.
 */

#include <kavri/eventmodule.h>

#include <QtCore/QPointer>

#include <memory>

class QWidget;

namespace Kavri {

class WindowModulePrivate;

/*!
 * The module behind a page's own title-bar buttons.
 *
 * Register it like any other module; its requests act on the top-level
 * window of the widget it was given:
 *
 * | Event               | Does                                   |
 * |---------------------|----------------------------------------|
 * | "state"             | nothing                                |
 * | "minimize"          | QWidget::showMinimized()               |
 * | "maximize"          | QWidget::showMaximized()               |
 * | "restore"           | QWidget::showNormal()                  |
 * | "toggle-maximize"   | maximises, or restores when maximised  |
 * | "close"             | QWidget::close(), right after the reply |
 *
 * Each answers with the window's state after it,
 * {"fullScreen":false,"maximized":false,"minimized":false}. Whenever that
 * state changes, whoever changed it (a request, the host, the window manager,
 * a double-click in the title bar), the module pushes it to its page as the
 * event "state" and emits stateChanged(). Other events go to the shares, so a
 * host can attach its own window requests.
 *
 * On Wayland the compositor decides: a request answers with the state as it
 * is when the request returns, and the push follows when the compositor has
 * agreed (a maximise it refuses is never pushed). No Wayland client learns
 * that it was minimised: there a window asked to minimise is told
 * "minimized":true once it has lost the focus (the compositor hid it), and
 * false again when it is active again; a compositor that ignores the request
 * (sway) leaves it active and the page is told nothing changed.
 */
class KAVRI_EXPORT WindowModule : public EventModule
{
    Q_OBJECT
public:
    /*!
     * Creates the module \a name acting on window->window(), the top-level
     * widget at construction. That widget may be destroyed before the module:
     * requests then answer "the window is gone".
     */
    explicit WindowModule(QWidget *window, std::string name = "window");
    ~WindowModule() override;

    /*! The top-level widget acted on; null once it is destroyed. */
    QWidget *window() const;
    /*! The state as the requests answer it; all false once the window is gone. */
    json state() const;

    /*! Answers the requests in the table above; others go to the shares. */
    bool onMessage(const std::string &eventName, json &parameter) override;

Q_SIGNALS:
    /*! Emitted with the new \a state whenever it changes, as it is pushed. */
    void stateChanged(const json &state);

protected:
    /*! Watches the window's state changes. */
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class WindowModulePrivate;
    std::unique_ptr<WindowModulePrivate> d;
};

} // namespace Kavri

/*! The global name of Kavri::WindowModule. */
using WindowModule = Kavri::WindowModule;

#endif // KAVRI_WINDOWMODULE_H
