// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_MENUPRESENTER_H
#define KAVRI_MENUPRESENTER_H

#include <nlohmann/json.hpp>

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointer>

#include <deque>
#include <functional>
#include <string>

class QMenu;

namespace Kavri {

class DocumentLife;

/*
 * Shows the context menus a page's modules filled, one at a time and in
 * order, each after the reply that accepted it has left: a menu's event loop
 * inside the channel's delivery would hold up everything the page sends and
 * gets. A newer menu dismisses the open one. Every menu belongs to the
 * document that asked for it: when that document goes, its open menu closes,
 * its waiting ones are dropped, and no closing is reported to another
 * document.
 */
class MenuPresenter : public QObject
{
    Q_OBJECT
public:
    // Told of each closing: the module, the chosen action's name or null,
    // and the document that asked.
    using Report = std::function<void(const std::string &module, const nlohmann::json &action, quint64 document)>;

    MenuPresenter(DocumentLife *life, Report report, QObject *parent);
    ~MenuPresenter() override;

    // Takes menu (null or empty: reported closed at once, later).
    void present(QMenu *menu, const std::string &module, const QPoint &at);

private:
    struct Pending
    {
        QPointer<QMenu> menu;
        std::string module;
        QPoint at;
        quint64 document = 0;
    };

    void showMenus();
    void forget(quint64 document);

    DocumentLife *life;
    Report report;
    std::deque<Pending> pending;
    QPointer<QMenu> openMenu;
    quint64 openDocument = 0;
};

} // namespace Kavri

#endif // KAVRI_MENUPRESENTER_H
