// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "view/fallbackaccessible.h"

#include "view/pagefallback.h"

#include <QtGui/QAccessible>
#include <QtWidgets/QAccessibleWidget>
#include <QWebEngineView>

namespace Kavri {

namespace {

// Swaps what assistive technology is given for a web view, depending on whether a PageFallback
// among its direct children is covering it. The factory looks that up when an interface is asked
// for, and CoveredViewAccessible looks it up again on each call, so neither keeps a pointer to the
// fallback. Qt caches one interface per object, so fallbackCoverChanged() has to drop the view's
// after a change of cover.
PageFallback *coveringFallback(QObject *view)
{
    for (QObject *child : view->children()) {
        auto *fallback = qobject_cast<PageFallback *>(child);
        if (fallback && fallback->isCovering())
            return fallback;
    }
    return nullptr;
}

// The covered view: its one child is the fallback.
class CoveredViewAccessible : public QAccessibleWidget
{
public:
    explicit CoveredViewAccessible(QWidget *view)
        : QAccessibleWidget(view, QAccessible::Client)
    {
    }

    int childCount() const override { return fallback() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        QWidget *shown = fallback();
        return index == 0 && shown ? QAccessible::queryAccessibleInterface(shown) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && fallback() && child->object() == fallback() ? 0 : -1;
    }

private:
    QWidget *fallback() const { return coveringFallback(object()); }
};

// Null leaves the object to Qt's other factories, which is how an uncovered view gets its usual
// interface back.
QAccessibleInterface *factory(const QString &, QObject *object)
{
    if (auto *fallback = qobject_cast<PageFallback *>(object))
        return new QAccessibleWidget(fallback, QAccessible::AlertMessage);
    if (qobject_cast<QWebEngineView *>(object) && coveringFallback(object))
        return new CoveredViewAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

void installFallbackAccessibility()
{
    // The static's initialiser runs once per process, however many fallbacks call this.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

// The fallback's isCovering() must already hold its new value here, since the factory reads it at
// the next query.
void fallbackCoverChanged(QWebEngineView *view)
{
    // Without assistive technology no interface exists: nothing to redo.
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface *before = QAccessible::queryAccessibleInterface(view);
    if (before)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(before));
    QAccessibleEvent changed(view, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&changed);
}

} // namespace Kavri
