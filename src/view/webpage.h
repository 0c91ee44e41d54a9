// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_WEBPAGE_H
#define KAVRI_WEBPAGE_H

#include <QtCore/QPointer>
#include <QWebEnginePage>

namespace Kavri {

class PageSafety;

/*
 * The page a WebEngineView makes when the host gives none. It decides what
 * only a page can: which navigations load (judgeNavigation), what a request
 * for a new window gets (judgeNewWindow), and which dialogs a document may
 * open: none for a document the bridge refuses or a frame of another
 * origin, others with their origin as the dialog's title and their text as
 * plain text.
 */
class WebPage : public QWebEnginePage
{
public:
    WebPage(PageSafety *safety, QObject *parent);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                          QString *result) override;

private:
    bool mayShowDialog(const QUrl &securityOrigin) const;

    QPointer<PageSafety> safety;
};

} // namespace Kavri

#endif // KAVRI_WEBPAGE_H
