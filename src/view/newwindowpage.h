// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_NEWWINDOWPAGE_H
#define KAVRI_NEWWINDOWPAGE_H

#include <QtCore/QPointer>
#include <QWebEnginePage>

namespace Kavri {

class PageSafety;

/*
 * The page a new window gets (target=_blank, window.open), shown nowhere.
 * Qt names the new window's URL only in its first navigation; this page
 * takes it, hands it to the system browser when judgeNewWindow() says so,
 * loads nothing and deletes itself.
 */
class NewWindowPage : public QWebEnginePage
{
public:
    NewWindowPage(PageSafety *safety, bool userGesture, QWebEnginePage *opener);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    QPointer<PageSafety> safety;
    bool userGesture;
    bool done = false;
};

} // namespace Kavri

#endif // KAVRI_NEWWINDOWPAGE_H
