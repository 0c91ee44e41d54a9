// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_APPSCHEME_H
#define KAVRI_APPSCHEME_H

/*! \file
 * Kavri::AppScheme: the application's front end served as kavri://app/.
 */

#include <kavri/kavri_export.h>

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

class QWebEngineProfile;

/*! Kavri's classes and functions; the global names of its classes are aliases of these. */
namespace Kavri {

/*!
 * The URL scheme that serves the application's front end: kavri://app/.
 *
 * A secure, CORS-capable scheme with a host, so its documents have an
 * origin of their own, kavri://app, which is also the origin the bridge
 * answers when the view was constructed with such a URL. Register it with
 * registerScheme() before the QApplication object exists; every
 * WebEngineView then installs the default handler (files under the resource
 * prefix ":/app", where kavri_add_frontend() puts a bundle) on its page's
 * profile, unless the profile has one already. To serve a directory or
 * change the defaults, install() a configured AppScheme on the profile
 * before creating the view.
 *
 * What a request gets:
 * - the file its path names under the root, with the Content-Type of its
 *   extension (text/javascript for .js and .mjs, application/wasm, fonts,
 *   images, source maps as application/json...);
 * - for a folder, its index.html;
 * - for a path whose last segment has no extension and names no file (a
 *   history router's route such as /settings), the root's index.html, unless
 *   setHistoryFallback(false);
 * - otherwise a failed load: not found, or denied for a path that tries to
 *   leave the root ("..", "%2e%2e", "%2f", backslashes, drive letters, or a
 *   symbolic link pointing outside a directory root), for methods other
 *   than GET and HEAD, and for requests started by a document of another
 *   origin (a foreign page may not load the application's files).
 *
 * HTML documents get the Content-Security-Policy as a
 * \<meta http-equiv="Content-Security-Policy"> inserted as the first
 * element of their head: no Qt lets a scheme handler send response headers.
 * Such a policy cannot hold frame-ancestors, report-uri or sandbox, and does
 * not reach workers, which a header would.
 */
class KAVRI_EXPORT AppScheme
{
public:
    /*! The scheme's name, "kavri". */
    static QByteArray name();
    /*! The host all of the front end is served from, "app". */
    static QString host();
    /*! kavri://app followed by \a path ("/" when empty; a missing leading '/' is added). */
    static QUrl url(const QString &path = QString());

    /*!
     * Registers the scheme with the web engine. Call it in main() before the
     * QApplication object is constructed, as Qt requires of every scheme;
     * later it has no effect. Calling it twice is harmless.
     */
    static void registerScheme();
    /*! Whether registerScheme() has been called in this process. */
    static bool isRegistered();

    /*!
     * The policy HTML documents get unless the host sets another: scripts
     * from the application and qrc: (Qt's qwebchannel.js, Kavri's
     * kavri.js) only, no inline or evaluated script but WebAssembly (where
     * the engine knows 'wasm-unsafe-eval': Qt 6), styles from the
     * application and inline, images and fonts from it and data:, requests
     * to it only, no plugins, no other base URL or form target.
     */
    static QByteArray defaultContentSecurityPolicy();

    /*! Serves ":/app" with the default policy and the history fallback on. */
    AppScheme();

    /*!
     * Serves \a root instead: a resource prefix starting with ':' (":/app")
     * or a directory. Nothing outside it is ever served.
     */
    void setRoot(const QString &root);
    /*! The resource prefix or directory served. \sa setRoot() */
    QString root() const;

    /*! Gives HTML documents \a policy; an empty one gives them none. */
    void setContentSecurityPolicy(const QByteArray &policy);
    /*! The policy HTML documents get. \sa setContentSecurityPolicy() */
    QByteArray contentSecurityPolicy() const;

    /*!
     * With \a enabled false a path that names no file fails as not found
     * instead of getting the root's index.html.
     */
    void setHistoryFallback(bool enabled);
    /*! Whether routes get the root's index.html. \sa setHistoryFallback() */
    bool historyFallback() const;

    /*!
     * Serves the scheme on \a profile with these settings, replacing a
     * handler installed before. The handler belongs to the profile. Install
     * before the profile's pages load anything from the scheme.
     */
    void install(QWebEngineProfile *profile) const;
    /*! Whether \a profile has a handler for the scheme. */
    static bool isInstalled(const QWebEngineProfile *profile);

private:
    QString rootPath;
    QByteArray policy;
    bool fallback = true;
};

} // namespace Kavri

#endif // KAVRI_APPSCHEME_H
