// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_REQUESTGUARD_H
#define KAVRI_REQUESTGUARD_H

#include <QWebEngineUrlRequestInterceptor>

#include <functional>

namespace Kavri {

/*
 * The page's request interceptor: blocks what allowRequest() refuses. Qt
 * calls a page's interceptor on the thread of the page (5.13 and later), so
 * \a allows may read the view's rules directly.
 */
class RequestGuard : public QWebEngineUrlRequestInterceptor
{
public:
    RequestGuard(std::function<bool(const QUrl &)> allows, QObject *parent);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    std::function<bool(const QUrl &)> allows;
};

} // namespace Kavri

#endif // KAVRI_REQUESTGUARD_H
