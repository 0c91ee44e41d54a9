// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/devserver.h>
#include <kavri/webengineview.h>

#include "scheme/devserversettings.h"

#include <QtCore/QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace Kavri {

DevServer DevServer::fromArguments(const QStringList &arguments)
{
    const DevServerSettings settings = devServerSettings(arguments, qEnvironmentVariable("KAVRI_DEV_URL"));
    DevServer server;
    server.devUrl = settings.url;
    server.why = settings.problem;
    return server;
}

bool DevServer::isEnabled() const
{
    return !devUrl.isEmpty();
}

QUrl DevServer::url() const
{
    return devUrl;
}

QString DevServer::problem() const
{
    return why;
}

QUrl DevServer::pageUrl(const QUrl &bundle) const
{
    return isEnabled() ? devUrl : bundle;
}

void DevServer::attach(WebEngineView *view) const
{
    if (!view || !isEnabled())
        return;
    view->allowOrigin(devUrl);
    // A window of its own: docked in the host's layout it would change the
    // page's size, which is what the developer is looking at.
    auto *tools = new QWebEngineView;
    tools->setAttribute(Qt::WA_DeleteOnClose);
    // The application ends with its own last window, DevTools open or not.
    tools->setAttribute(Qt::WA_QuitOnClose, false);
    tools->setWindowTitle(QStringLiteral("DevTools - ") + devUrl.toString());
    tools->resize(1000, 700);
    view->page()->setDevToolsPage(tools->page());
    // At once, not later: a view destroyed as main() returns leaves no event
    // loop to run a deferred delete, and the profile must outlive the page.
    QObject::connect(view, &QObject::destroyed, tools, [tools] { delete tools; });
    tools->show();
}

} // namespace Kavri
