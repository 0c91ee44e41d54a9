// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_DEVSERVER_H
#define KAVRI_DEVSERVER_H

/*! \file
 * Kavri::DevServer: the switch that shows a bundler's dev server instead of the bundle.
 */

#include <kavri/kavri_export.h>

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

namespace Kavri {

class WebEngineView;

/*!
 * The development switch: the page from a bundler's dev server (such as
 * Vite's http://localhost:5173/, with its hot reload) instead of the
 * bundle built into the application, the bridge open to it, and DevTools.
 *
 * It is on when the application is started with `--dev-url=URL` (or
 * `--dev-url URL`), or else with the environment variable KAVRI_DEV_URL set
 * to the URL. Only http: and https: URLs on this machine (localhost,
 * 127.0.0.0/8, [::1]) are taken; any other leaves the switch off and says
 * why in problem(). Without it nothing changes.
 *
 * \code
 * const auto dev = Kavri::DevServer::fromArguments(QCoreApplication::arguments());
 * auto *view = new WebEngineView(dev.pageUrl(Kavri::AppScheme::url("/")), parent);
 * dev.attach(view);
 * \endcode
 */
class KAVRI_EXPORT DevServer
{
public:
    /*! A switch that is off. */
    DevServer() = default;
    /*!
     * Reads the switch from \a arguments, the application's arguments with
     * the program first (as QCoreApplication::arguments() gives them), and
     * from KAVRI_DEV_URL; an argument wins over the variable.
     */
    static DevServer fromArguments(const QStringList &arguments);

    /*! Whether the dev server's page is shown. */
    bool isEnabled() const;
    /*! The dev server's URL; empty when the switch is off. */
    QUrl url() const;
    /*! Why a URL that was asked for is not used; empty when there was none or it is. */
    QString problem() const;

    /*! url() when the switch is on, \a bundle otherwise: the URL to construct the view with. */
    QUrl pageUrl(const QUrl &bundle) const;
    /*!
     * When the switch is on: lets the dev server's origin use \a view's
     * bridge (also when the view was constructed with the bundle's URL and
     * navigates there) and opens DevTools for the view's page in a window
     * of its own, closed with the view. Does nothing when it is off.
     */
    void attach(WebEngineView *view) const;

private:
    QUrl devUrl;
    QString why;
};

} // namespace Kavri

#endif // KAVRI_DEVSERVER_H
