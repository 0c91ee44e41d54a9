// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bridge/menupresenter.h"

#include "bridge/documentlife.h"

#include <QAction>
#include <QtWidgets/QMenu>

namespace Kavri {

namespace {

// What the page is told of a chosen action: its object name, else its text
// without mnemonic marks.
nlohmann::json actionName(const QAction *action)
{
    if (!action->objectName().isEmpty())
        return action->objectName().toStdString();
    const QString text = action->text();
    QString plain;
    plain.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain.toStdString();
}

} // namespace

MenuPresenter::MenuPresenter(DocumentLife *life, Report report, QObject *parent)
    : QObject(parent)
    , life(life)
    , report(std::move(report))
{
    connect(life, &DocumentLife::ended, this, [this](quint64 document) { forget(document); });
}

MenuPresenter::~MenuPresenter()
{
    // The open menu's exec returns once we are gone, and its caller deletes it.
    if (openMenu)
        openMenu->close();
    for (Pending &menu : pending)
        delete menu.menu.data();
}

void MenuPresenter::present(QMenu *menu, const std::string &module, const QPoint &at)
{
    Pending next;
    next.menu = menu;
    next.module = module;
    next.at = at;
    next.document = life->current();
    if (!menu || menu->actions().isEmpty()) {
        delete menu;
        next.menu = nullptr;
    }
    const bool shown = next.menu;
    pending.push_back(std::move(next));
    // One menu at a time, in order: a newer one dismisses the one still open.
    if (shown && openMenu)
        openMenu->close();
    QMetaObject::invokeMethod(this, &MenuPresenter::showMenus, Qt::QueuedConnection);
}

void MenuPresenter::showMenus()
{
    // The menu already open shows the others when it closes.
    if (openMenu)
        return;
    const QPointer<MenuPresenter> self(this);
    while (!pending.empty()) {
        Pending next = std::move(pending.front());
        pending.pop_front();
        nlohmann::json chosen;
        if (next.menu) {
            openMenu = next.menu;
            openDocument = next.document;
            QAction *action = next.menu->exec(next.at);
            // Whatever an action did, we may be gone, and so may the menu.
            if (!self) {
                delete next.menu.data();
                return;
            }
            openMenu = nullptr;
            if (action && next.menu)
                chosen = actionName(action);
            delete next.menu.data();
        }
        // A menu of a document that has gone is reported to nobody.
        if (next.document != life->current())
            continue;
        report(next.module, chosen, next.document);
        if (!self)
            return;
    }
}

void MenuPresenter::forget(quint64 document)
{
    for (auto it = pending.begin(); it != pending.end();) {
        if (it->document == document) {
            delete it->menu.data();
            it = pending.erase(it);
        } else {
            ++it;
        }
    }
    if (openMenu && openDocument == document)
        openMenu->close();
}

} // namespace Kavri
