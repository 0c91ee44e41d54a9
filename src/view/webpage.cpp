// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "view/webpage.h"

#include "security/navigationrule.h"
#include "view/newwindowpage.h"
#include "view/pagesafety.h"

#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMessageBox>

namespace Kavri {

namespace {

// Lets a page load, open a window or show a dialog only after asking its PageSafety, held weakly
// so that a page that outlives it refuses all three. Navigations are judged from facts gathered
// for the request, new windows go to the host first, and the three dialogs share one origin check
// before they run modally.
QString dialogTitle(const QUrl &origin)
{
    QString title = origin.toString();
    // "http://host:port/" shows as the origin it is.
    if (title.endsWith(QLatin1Char('/')) && !origin.host().isEmpty())
        title.chop(1);
    return title;
}

} // namespace

WebPage::WebPage(PageSafety *safety, QObject *parent)
    : QWebEnginePage(parent)
    , safety(safety)
{
}

bool WebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (!safety)
        return false;
    switch (judgeNavigation(safety->navigationFacts(this, url, isMainFrame))) {
    case NavigationVerdict::Load:
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    // The page itself must not load this address, so the request is refused here once the URL has
    // been handed on.
    case NavigationVerdict::OpenExternally:
        safety->openExternally(url);
        return false;
    case NavigationVerdict::Refuse:
        break;
    }
    return false;
}

QWebEnginePage *WebPage::createWindow(WebWindowType type)
{
    if (!safety || !safety->documentAllowed())
        return nullptr;
    // A host that overrides the view's createWindow still decides first; it
    // may delete the view, or this page.
    QPointer<QWebEnginePage> self(this);
    // The member goes away with this page, so the check after the host's turn needs a local copy.
    QPointer<PageSafety> rules = safety;
    if (QWebEnginePage *hostPage = QWebEnginePage::createWindow(type))
        return hostPage;
    // Tests only locals, since this page may be gone by now. A null return means no window is
    // opened, which is also the outcome when navigation is unrestricted.
    if (!self || !rules || !rules->isNavigationRestricted())
        return nullptr;
    return new NewWindowPage(rules, rules->userGesture(), this);
}

bool WebPage::mayShowDialog(const QUrl &securityOrigin) const
{
    // A true result also tells the dialog methods that safety is not null, so they use it without
    // another test.
    return safety && safety->askedByApplication(securityOrigin);
}

// Each dialog runs a nested event loop, in which the host may delete the
// view with the page: after exec() only locals are touched.
void WebPage::javaScriptAlert(const QUrl &securityOrigin, const QString &msg)
{
    if (!mayShowDialog(securityOrigin))
        return;
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Information, dialogTitle(securityOrigin), msg,
                                                QMessageBox::Ok, safety->dialogParent());
    // Left to detect the format, the box would render a message such as "<b>x</b>" as markup.
    box->setTextFormat(Qt::PlainText);
    box->exec();
    delete box;
}

bool WebPage::javaScriptConfirm(const QUrl &securityOrigin, const QString &msg)
{
    if (!mayShowDialog(securityOrigin))
        return false;
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Question, dialogTitle(securityOrigin), msg,
                                                QMessageBox::Ok | QMessageBox::Cancel, safety->dialogParent());
    box->setTextFormat(Qt::PlainText);
    const bool confirmed = box->exec() == QMessageBox::Ok;
    delete box;
    return confirmed;
}

bool WebPage::javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                               QString *result)
{
    if (!mayShowDialog(securityOrigin))
        return false;
    QPointer<QInputDialog> dialog = new QInputDialog(safety->dialogParent());
    dialog->setWindowTitle(dialogTitle(securityOrigin));
    dialog->setLabelText(msg);
    dialog->setTextValue(defaultValue);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // The text is still to be read from the dialog, so one destroyed during exec() has to count as
    // cancelled first.
    if (!dialog)
        return false;
    if (accepted && result)
        *result = dialog->textValue();
    delete dialog;
    return accepted;
}

} // namespace Kavri
