// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "view/documentannouncer.h"

#include "bridge/webeventdispatch.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace Kavri {

namespace {

const QString ScriptName = QStringLiteral("kavri-document");

} // namespace

QString announcementScript(int method, const QString &announcement)
{
    // The arguments as a JSON array: a valid script literal, escaped.
    const QString arguments =
        QString::fromUtf8(QJsonDocument(QJsonArray{announcement}).toJson(QJsonDocument::Compact));
    // Runs before any script of the page: JSON and the transport are still
    // the engine's own. The channel answers the call with a response of the
    // call's id; Qt's client (qwebchannel.js) looks a response's id up in
    // its plain object of callbacks, where "constructor" finds Object, which
    // it calls and forgets: the answer ends there, whoever listens.
    return QStringLiteral(
               "(function () {"
               "var t = window.qt && window.qt.webChannelTransport;"
               "if (!t) return;"
               "t.send(JSON.stringify({type: 6, object: 'WebEventDispatch', method: %1, args: %2,"
               " id: 'constructor'}));"
               "})();")
        .arg(method)
        .arg(arguments);
}

void announceDocuments(QWebEnginePage *page, const QString &announcement)
{
    QWebEngineScriptCollection &scripts = page->scripts();
    const QList<QWebEngineScript> existing = scripts.toList();
    for (const QWebEngineScript &script : existing) {
        if (script.name() == ScriptName)
            scripts.remove(script);
    }
    QWebEngineScript script;
    script.setName(ScriptName);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // The world of the channel's transport, which is the page's own.
    script.setWorldId(QWebEngineScript::MainWorld);
    // Qt gives the transport to the main frame only.
    script.setRunsOnSubFrames(false);
    const int method = WebEventDispatch::staticMetaObject.indexOfMethod("sysmsgToQt(QString)");
    script.setSourceCode(announcementScript(method, announcement));
    scripts.insert(script);
}

} // namespace Kavri
