// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/webengineview.h>

#include "bridge/webeventdispatch.h"
#include "pagescript/clientresources.h"
#include "view/titlebarregions.h"

#include <QtWebChannel/QWebChannel>
#include <QtWebEngineWidgets/QWebEnginePage>
#include <QtWebEngineWidgets/QWebEngineSettings>
#include <QtWidgets/QWidget>

WebEngineView::WebEngineView(QUrl url, QWidget *parent)
    : QWebEngineView(parent)
{
    // Pages load qrc:///kavri/kavri.js; a static link would drop the resource.
    Kavri::initClientResources();
    page()->settings()->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);

    auto *channel = new QWebChannel(this);
    eventDispatch = new WebEventDispatch(this);
    channel->registerObject(QStringLiteral("WebEventDispatch"), eventDispatch);
    // Installed before the load, so the page's first script finds the object.
    page()->setWebChannel(channel);

    // Page menus go through the dispatcher's "context-menu" request instead.
    setContextMenuPolicy(Qt::NoContextMenu);
    load(url);

    setAttribute(Qt::WA_TranslucentBackground, true);
    page()->setBackgroundColor(Qt::transparent);

    // First receiver: the host's handlers see the regions already taken in.
    addSystemEventHandle(this);
}

WebEngineView::~WebEngineView()
{
    // The dispatcher outlives this part of the object while QWidget deletes
    // its children; an owned module's destructor must not reach onMessage then.
    QObject::disconnect(eventDispatch, nullptr, this, nullptr);
}

void WebEngineView::addEventModule(EventModule *eventModule, bool deleted)
{
    eventDispatch->addEventModule(eventModule, deleted);
}

void WebEngineView::addSystemEventHandle(QObject *receiver)
{
    QObject::connect(eventDispatch, SIGNAL(kavriSystemEvent(const std::string&, json&)),
                     receiver, SLOT(onMessage(const std::string&, json&)));
}

QMetaObject::Connection WebEngineView::connectSystemEventHandler(const QObject *context, SystemEventHandler handler)
{
    // With the view as context the destructor's disconnect covers it too.
    return QObject::connect(eventDispatch, &WebEventDispatch::kavriSystemEvent, context ? context : this,
                            std::move(handler));
}

bool WebEngineView::checkTitleBar(QPoint pos)
{
    return Kavri::matchTitleBar(titleRects, mapFromGlobal(pos));
}

bool WebEngineView::onMessage(const std::string &eventName, json &parameter)
{
    if (eventName != "titlebar-hover")
        return false;
    return Kavri::parseTitleBarRegions(parameter, titleRects);
}

bool WebEngineView::eventFilter(QObject *, QEvent *)
{
    return false;
}

void WebEngineView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}

void WebEngineView::updateRect(int)
{
}
