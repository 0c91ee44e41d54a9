// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_WEBENGINEVIEW_H
#define KAVRI_WEBENGINEVIEW_H

#include <kavri/eventmodule.h>
#include <kavri/titlerectdata.h>

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QUrl>
#include <QtWebEngineWidgets/QWebEngineView>

class WebEventDispatch;

/*!
 * The web view of a Kavri application.
 *
 * One constructor does the wiring: the page gets a web channel with the
 * object "WebEventDispatch" before it starts loading, the view and the page
 * are transparent, the built-in context menu is off, and the view receives
 * the page's system events first. Register modules with addEventModule().
 *
 * The page reports its title-bar areas with the system event
 * "titlebar-hover"; checkTitleBar() answers from them, which is what
 * QFramelessHelper asks on every hit test.
 */
class KAVRI_EXPORT WebEngineView : public QWebEngineView
{
    Q_OBJECT
public:
    explicit WebEngineView(QUrl url, QWidget *parent = nullptr);
    ~WebEngineView() override;

    // With deleted true the view owns the module (create it with new).
    void addEventModule(EventModule *eventModule, bool deleted = true);
    // Connects receiver's slot bool onMessage(const std::string&, json&) to
    // the page's system events, after the receivers added before it.
    void addSystemEventHandle(QObject *receiver);

public Q_SLOTS:
    // pos is a global point in logical pixels.
    bool checkTitleBar(QPoint pos);
    bool onMessage(const std::string &eventName, json &parameter);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void updateRect(int);

private:
    WebEventDispatch *eventDispatch;
    QList<TitleRectData> titleRects;
};

#endif // KAVRI_WEBENGINEVIEW_H
