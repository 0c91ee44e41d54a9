// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_REQUESTGUARD_H
#define KAVRI_REQUESTGUARD_H

#include <QtCore/QUrl>
#include <QWebEngineUrlRequestInterceptor>

#include <deque>
#include <functional>

namespace Kavri {

/*
 * The page's request interceptor: blocks what allowRequest() refuses. Qt
 * calls a page's interceptor on the thread of the page (5.13 and later), so
 * \a allows may read the view's rules directly. It remembers the last main-
 * frame URLs it blocked, a bounded few, so that reloading the error page
 * (which has the blocked URL) or stepping back to it does not load it.
 */
class RequestGuard : public QWebEngineUrlRequestInterceptor
{
public:
    RequestGuard(std::function<bool(const QUrl &)> allows, QObject *parent);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    std::function<bool(const QUrl &)> allows;
    std::deque<QUrl> blocked;
};

} // namespace Kavri

#endif // KAVRI_REQUESTGUARD_H
