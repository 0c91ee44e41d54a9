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
    // Runs before any script of the page: JSON, Object and the transport
    // are still the engine's own, taken here before a page can replace them.
    // The transport calls whatever its onmessage property gives; until the
    // channel's answer to this call has come, that is a stand-in for the
    // handler of the moment which drops that answer. A stand-in is bound to
    // the handler it was made for, so that a script which wraps the handler
    // it read (kavri.js does) calls that one, not itself.
    return QStringLiteral(
               "(function () {"
               "var t = window.qt && window.qt.webChannelTransport;"
               "if (!t) return;"
               "var parse = JSON.parse, handler = null, pending = true;"
               "function isAnswer(message) {"
               " if (!pending) return false;"
               " try { if (parse(message.data).id === 'kavri-document') { pending = false; return true; } } catch (e) {}"
               " return false;"
               "}"
               "Object.defineProperty(t, 'onmessage', {enumerable: true,"
               " get: function () {"
               "  if (!pending) return handler;"
               "  var bound = handler;"
               "  return function (message) {"
               "   if (isAnswer(message)) return;"
               "   if (bound) return bound.call(this, message);"
               "  };"
               " },"
               " set: function (f) { handler = f; }});"
               "t.send(JSON.stringify({type: 6, object: 'WebEventDispatch', method: %1, args: %2,"
               " id: 'kavri-document'}));"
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
