// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/desktopservices.h>

#include "services/servicegrant.h"

namespace Kavri {

namespace {

// Creates the service modules and registers each with a view. Each add function builds one module
// and passes it through add(), which grants it to the origins serviceOrigins() derives from the
// view's application URL and the extra list. The view takes ownership, so the returned pointers
// are for use, not for deletion. addDesktopServices() chains these functions but leaves out the
// instance service, which needs a SingleInstance from the caller.
template <typename Module>
Module *add(WebEngineView &view, Module *module, const QList<QUrl> &alsoGranted)
{
    view.addEventModule(module, Ownership::ViewOwns, serviceOrigins(view.applicationUrl(), alsoGranted));
    return module;
}

} // namespace

DialogModule *addDialogService(WebEngineView &view, const QList<QUrl> &alsoGranted)
{
    // The view also serves as the module's window: its dialogs open over the view's top-level
    // window.
    return add(view, new DialogModule(&view), alsoGranted);
}

ClipboardModule *addClipboardService(WebEngineView &view, const QList<QUrl> &alsoGranted)
{
    return add(view, new ClipboardModule, alsoGranted);
}

OpenerModule *addOpenerService(WebEngineView &view, OpenerScope scope, const QList<QUrl> &alsoGranted)
{
    return add(view, new OpenerModule(std::move(scope)), alsoGranted);
}

DropModule *addDropService(WebEngineView &view, const QList<QUrl> &alsoGranted)
{
    // The module's constructor installs its event filter on the view and its child widgets, so it
    // needs the view itself.
    return add(view, new DropModule(&view), alsoGranted);
}

ThemeModule *addThemeService(WebEngineView &view, const QList<QUrl> &alsoGranted)
{
    return add(view, new ThemeModule, alsoGranted);
}

NotificationModule *addNotificationService(WebEngineView &view, const QList<QUrl> &alsoGranted)
{
    return add(view, new NotificationModule, alsoGranted);
}

TrayModule *addTrayService(WebEngineView &view, const QList<QUrl> &alsoGranted)
{
    return add(view, new TrayModule, alsoGranted);
}

CommandModule *addInstanceService(WebEngineView &view, SingleInstance &instance, const QList<QUrl> &alsoGranted)
{
    instance.setWindow(&view);
    return add(view, instance.createModule(), alsoGranted);
}

DesktopServices addDesktopServices(WebEngineView &view, OpenerScope openerScope, const QList<QUrl> &alsoGranted)
{
    DesktopServices services;
    services.dialog = addDialogService(view, alsoGranted);
    services.clipboard = addClipboardService(view, alsoGranted);
    // The scope is moved on here, so nothing after this line may read openerScope.
    services.opener = addOpenerService(view, std::move(openerScope), alsoGranted);
    services.drop = addDropService(view, alsoGranted);
    services.theme = addThemeService(view, alsoGranted);
    // Neither reaches the desktop before the page asks: no bus call, no icon.
    services.notification = addNotificationService(view, alsoGranted);
    services.tray = addTrayService(view, alsoGranted);
    return services;
}

} // namespace Kavri
