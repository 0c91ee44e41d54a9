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

const char BulkScheme[] = "kavri-bulk";
const char BulkWarmUp[] = "warm-up";

namespace {

// A body read where the writer left it: a QByteArray of it would be a copy.
class BodyBuffer : public QBuffer
{
public:
    BodyBuffer(std::string &&taken, QObject *parent)
        : QBuffer(parent)
        , bytes(std::move(taken))
    {
        // Bodies are bounded by BulkBodies::Limit, far below INT_MAX.
        setData(QByteArray::fromRawData(bytes.data(), int(bytes.size())));
        open(QIODevice::ReadOnly);
    }
    ~BodyBuffer() override
    {
        // Its array points into bytes, which are destroyed before the buffer.
        close();
        setData(QByteArray());
    }

private:
    std::string bytes;
};

class BulkSchemeHandler : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        std::string body;
        if (job->requestMethod() == "GET" && job->requestUrl().path() == QLatin1String(BulkWarmUp)) {
            // The page's client starts the engine's machinery for this scheme
            // before the first large text needs it; the answer holds nothing.
            job->reply(QByteArrayLiteral("application/json"), new BodyBuffer(std::string(), job));
            return;
        }
        if (job->requestMethod() != "GET"
            || !BulkBodies::instance().take(job->requestUrl().path(), job->initiator(), body)) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        job->reply(QByteArrayLiteral("application/json"), new BodyBuffer(std::move(body), job));
    }
};

} // namespace

bool registerBulkScheme()
{
    const QByteArray name(BulkScheme);
    if (QWebEngineUrlScheme::schemeByName(name).name() == name)
        return true;
    // Once refused, always refused: Qt would warn again for every view.
    static bool refused = false;
    if (refused)
        return false;
    QWebEngineUrlScheme scheme(name);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // Pages of other schemes may read it; SecureScheme lets https pages do so.
    scheme.setFlags(QWebEngineUrlScheme::CorsEnabled | QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
    refused = QWebEngineUrlScheme::schemeByName(name).name() != name;
    return !refused;
}

void serveBulkBodies(QWebEngineProfile *profile)
{
    const QByteArray name(BulkScheme);
    // A handler for a scheme the engine does not know would only make Qt warn.
    if (QWebEngineUrlScheme::schemeByName(name).name() != name)
        return;
    if (profile && !profile->urlSchemeHandler(name))
        profile->installUrlSchemeHandler(name, new BulkSchemeHandler(profile));
}

} // namespace Kavri
