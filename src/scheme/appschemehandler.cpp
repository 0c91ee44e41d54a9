// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "scheme/appschemehandler.h"

#include "scheme/appaccess.h"
#include "scheme/appfiles.h"
#include "scheme/apppath.h"
#include "scheme/contenttype.h"
#include "scheme/policyinjection.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QWebEngineUrlRequestJob>

#include <utility>

namespace Kavri {

// Answers requests for the app scheme. requestStarted() checks method, initiator and host, maps
// the path to a file, and replies with that file or, for HTML under a policy, with a changed copy
// in memory. Each way through ends in exactly one fail() or reply().
QByteArray appSchemeName()
{
    return QByteArrayLiteral("kavri");
}

QString appSchemeHost()
{
    return QStringLiteral("app");
}

namespace {

// Qt 5 takes the whole value for the MIME type, so "text/html;
// charset=utf-8" would show the document as text.
QByteArray replyType(const QByteArray &contentType)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // "text/html; charset=utf-8" is cut to "text/html"; a type without parameters passes
    // unchanged.
    const int parameters = contentType.indexOf(';');
    return parameters < 0 ? contentType : contentType.left(parameters);
#else
    return contentType;
#endif
}

} // namespace

AppSchemeHandler::AppSchemeHandler(QString root, QByteArray policy, bool historyFallback, QObject *parent)
    : QWebEngineUrlSchemeHandler(parent)
    , root(std::move(root))
    , policy(std::move(policy))
    , historyFallback(historyFallback)
{
}

void AppSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    const QUrl url = job->requestUrl();
    const QByteArray method = job->requestMethod();
    if ((method != "GET" && method != "HEAD") || !appRequestAllowed(job->initiator(), url)
        || url.host() != appSchemeHost()) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // The path must still be encoded here, because mapAppPath() does the decoding itself; decoding
    // twice would turn "%252e" into a dot.
    const AppPath path = mapAppPath(url.path(QUrl::FullyEncoded));
    if (!path.valid) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QString fileName = findAppFile(root, path, historyFallback);
    if (fileName.isEmpty()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // Both are the job's children: the engine reads them until it is done.
    auto *file = new QFile(fileName, job);
    // The file can vanish or be unreadable despite the lookup, which the page sees as not found.
    if (!file->open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const QByteArray type = replyType(contentTypeFor(fileName));
    // Other types are streamed from disk, while HTML is read whole so that the policy can be
    // inserted.
    if (!isHtmlContentType(type) || policy.isEmpty()) {
        job->reply(type, file);
        return;
    }
    auto *document = new QBuffer(job);
    // QBuffer accepts setData() only while closed, so this precedes open().
    document->setData(withContentSecurityPolicy(file->readAll(), policy));
    delete file;
    document->open(QIODevice::ReadOnly);
    job->reply(type, document);
}

} // namespace Kavri
