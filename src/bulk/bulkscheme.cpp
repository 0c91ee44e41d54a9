// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bulk/bulkscheme.h"

#include "bulk/bulkbodies.h"

#include <QtCore/QBuffer>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace Kavri {

// Registers a custom URL scheme and answers its GET requests from BulkBodies. registerBulkScheme()
// has to come first, then serveBulkBodies() puts a handler on a profile, whose requestStarted()
// takes the body named by the URL's path out of the store.
const char BulkScheme[] = "kavri-bulk";

namespace {

class BulkSchemeHandler : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        QByteArray body;
        // The method is tested first, so that a request other than GET is denied without using up
        // the body.
        if (job->requestMethod() != "GET"
            || !BulkBodies::instance().take(job->requestUrl().path(), job->initiator(), body)) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        // The job owns the buffer, which must outlive this function because the reply is read from
        // it later.
        auto *buffer = new QBuffer(job);
        buffer->setData(body);
        buffer->open(QIODevice::ReadOnly);
        job->reply(QByteArrayLiteral("application/json"), buffer);
    }
};

} // namespace

bool registerBulkScheme()
{
    const QByteArray name(BulkScheme);
    if (QWebEngineUrlScheme::schemeByName(name).name() == name)
        return true;
    QWebEngineUrlScheme scheme(name);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // Pages of other schemes may read it; SecureScheme lets https pages do so.
    scheme.setFlags(QWebEngineUrlScheme::CorsEnabled | QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
    // registerScheme() returns nothing, so looking the name up again shows whether it took effect.
    return QWebEngineUrlScheme::schemeByName(name).name() == name;
}

void serveBulkBodies(QWebEngineProfile *profile)
{
    const QByteArray name(BulkScheme);
    if (profile && !profile->urlSchemeHandler(name))
        profile->installUrlSchemeHandler(name, new BulkSchemeHandler(profile));
}

} // namespace Kavri
