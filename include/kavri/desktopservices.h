// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_DESKTOPSERVICES_H
#define KAVRI_DESKTOPSERVICES_H

/*! \file
 * The desktop services added to a view with one call each, or all at once,
 * granted to the application's own documents.
 */

#include <kavri/clipboardmodule.h>
#include <kavri/dialogmodule.h>
#include <kavri/dropmodule.h>
#include <kavri/notificationmodule.h>
#include <kavri/openermodule.h>
#include <kavri/singleinstance.h>
#include <kavri/thememodule.h>
#include <kavri/traymodule.h>
#include <kavri/webengineview.h>

#include <QtCore/QList>
#include <QtCore/QUrl>

namespace Kavri {

/*!
 * Registers a DialogModule with \a view, owned by it, for the application's
 * own documents (those of view.applicationUrl()'s origin, judged as the
 * bridge judges origins) and those of \a alsoGranted. Every other document,
 * even one the bridge answers, gets what it would get for a module that is
 * not there: the error "can't find module handler". Returns the module.
 */
KAVRI_EXPORT DialogModule *addDialogService(WebEngineView &view, const QList<QUrl> &alsoGranted = {});
/*! Registers a ClipboardModule with \a view, granted as addDialogService() grants. */
KAVRI_EXPORT ClipboardModule *addClipboardService(WebEngineView &view, const QList<QUrl> &alsoGranted = {});
/*! Registers an OpenerModule for \a scope with \a view, granted as addDialogService() grants. */
KAVRI_EXPORT OpenerModule *addOpenerService(WebEngineView &view, OpenerScope scope,
                                            const QList<QUrl> &alsoGranted = {});
/*! Registers a DropModule watching \a view with it, granted as addDialogService() grants. */
KAVRI_EXPORT DropModule *addDropService(WebEngineView &view, const QList<QUrl> &alsoGranted = {});
/*! Registers a ThemeModule with \a view, granted as addDialogService() grants. */
KAVRI_EXPORT ThemeModule *addThemeService(WebEngineView &view, const QList<QUrl> &alsoGranted = {});

/*! Registers a NotificationModule with \a view, granted as addDialogService() grants. */
KAVRI_EXPORT NotificationModule *addNotificationService(WebEngineView &view, const QList<QUrl> &alsoGranted = {});
/*! Registers a TrayModule with \a view, granted as addDialogService() grants. */
KAVRI_EXPORT TrayModule *addTrayService(WebEngineView &view, const QList<QUrl> &alsoGranted = {});
/*!
 * Registers \a instance's module ("instance") with \a view, granted as
 * addDialogService() grants, and makes the view's window the one a later
 * start raises.
 */
KAVRI_EXPORT CommandModule *addInstanceService(WebEngineView &view, SingleInstance &instance,
                                               const QList<QUrl> &alsoGranted = {});

/*! The modules addDesktopServices() registered, each owned by its view. */
struct DesktopServices
{
    DialogModule *dialog = nullptr;       //!< "dialog"
    ClipboardModule *clipboard = nullptr; //!< "clipboard"
    OpenerModule *opener = nullptr;       //!< "opener"
    DropModule *drop = nullptr;           //!< "drop"
    ThemeModule *theme = nullptr;         //!< "theme"
    NotificationModule *notification = nullptr; //!< "notification"
    TrayModule *tray = nullptr;                 //!< "tray"
};

/*!
 * Registers every desktop service with \a view, the opener for
 * \a openerScope (which opens nothing when left empty), each granted as
 * addDialogService() grants.
 */
KAVRI_EXPORT DesktopServices addDesktopServices(WebEngineView &view, OpenerScope openerScope = OpenerScope(),
                                                const QList<QUrl> &alsoGranted = {});

} // namespace Kavri

#endif // KAVRI_DESKTOPSERVICES_H
