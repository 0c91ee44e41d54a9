// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/dropmodule.h>
#include <kavri/webengineview.h>

#include <QtCore/QDir>
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QDropEvent>

#include <string>
#include <vector>

namespace Kavri {

namespace {

QStringList localFiles(const QMimeData *data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        if (files.size() == DropModule::MaxPaths)
            break;
        if (url.isLocalFile())
            files << QDir::toNativeSeparators(url.toLocalFile());
    }
    return files;
}

std::vector<std::string> strings(const QStringList &list)
{
    std::vector<std::string> all;
    for (const QString &item : list)
        all.push_back(item.toStdString());
    return all;
}

} // namespace

struct DropModule::Private
{
    QPointer<WebEngineView> view;
    QStringList last;
    // The drop being delivered: an unaccepted one goes on to the parent,
    // through this filter again, within one delivery.
    const QEvent *delivering = nullptr;
};

DropModule::DropModule(WebEngineView *view)
    : CommandModule("drop")
    , d(std::make_unique<Private>())
{
    d->view = view;
    Private *p = d.get();
    command("paths", [p] { return strings(p->last); });
    declarePush<DroppedFiles>("dropped");
    if (!view)
        return;
    // The web engine takes drops in a child widget of its own, made as the
    // page comes: every child is watched as it is added.
    view->installEventFilter(this);
    const QList<QWidget *> children = view->findChildren<QWidget *>();
    for (QWidget *child : children)
        child->installEventFilter(this);
    // A drop belongs to the document it was dropped on: forgotten when the
    // next load starts, and when the document goes without one (a crash).
    connect(view, &QWebEngineView::loadStarted, this, [p] { p->last.clear(); });
    connect(view, &WebEngineView::pageGone, this, [p] { p->last.clear(); });
}

DropModule::~DropModule() = default;

QStringList DropModule::lastDrop() const
{
    return d->last;
}

bool DropModule::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildAdded) {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType())
            child->installEventFilter(this);
    } else if (event->type() == QEvent::Drop && event != d->delivering) {
        const QStringList files = localFiles(static_cast<QDropEvent *>(event)->mimeData());
        if (!files.isEmpty()) {
            d->delivering = event;
            QTimer::singleShot(0, this, [this] { d->delivering = nullptr; });
            d->last = files;
            push("dropped", DroppedFiles{strings(files)});
        }
    }
    return CommandModule::eventFilter(watched, event);
}

} // namespace Kavri
