// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_APPSCHEMEHANDLER_H
#define KAVRI_APPSCHEMEHANDLER_H

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QWebEngineUrlSchemeHandler>

class QWebEngineProfile;

namespace Kavri {

QByteArray appSchemeName();
QString appSchemeHost();

// Serves the application's front end on one profile, as AppScheme describes.
class AppSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    AppSchemeHandler(QString root, QByteArray policy, bool historyFallback, QObject *parent);

    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    const QString root;
    const QByteArray policy;
    const bool historyFallback;
};

// Installs the default handler (AppScheme's defaults) on profile when the
// scheme is registered and the profile has no handler for it yet.
void installAppSchemeIfMissing(QWebEngineProfile *profile);

} // namespace Kavri

#endif // KAVRI_APPSCHEMEHANDLER_H
