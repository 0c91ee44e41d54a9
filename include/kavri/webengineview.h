// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_WEBENGINEVIEW_H
#define KAVRI_WEBENGINEVIEW_H

#include <kavri/json.h>
#include <kavri/kavri_export.h>
#include <kavri/titlerectdata.h>

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QUrl>
#include <QtWebEngineWidgets/QWebEngineView>

#include <functional>
#include <string>
#include <type_traits>
#include <utility>

class EventModule;
class QWebChannel;
class QWebEnginePage;
class WebEventDispatch;
namespace Kavri {
class NavigationGuard;
}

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
 * QFramelessHelper asks on every hit test. An element marked
 * data-kavri-maximize in the bar is the maximise button: checkMaximizeButton()
 * answers from it, for the snap layouts of Windows 11.
 *
 * The bridge answers only documents from the origin of the URL the view was
 * constructed with: for qrc: any qrc: document, for file: the directory of
 * that file and below, otherwise the same scheme, host and port. Any other
 * document in the page gets the reply {"error":"origin not allowed"} to every
 * request, false to every system event, and no pushes; bridgeRefused() tells
 * the host. Pushes sent while a navigation is under way wait for its verdict.
 * Each way of widening this lets more pages call every registered module.
 */
class KAVRI_EXPORT WebEngineView : public QWebEngineView
{
    Q_OBJECT
public:
    explicit WebEngineView(QUrl url, QWidget *parent = nullptr);
    // Shows page, the host's own (a subclass of QWebEnginePage, or one on a
    // profile of its own), with the bridge. A page without a parent becomes
    // the view's child.
    WebEngineView(QWebEnginePage *page, QUrl url, QWidget *parent = nullptr);
    ~WebEngineView() override;

    // Replaces the page and keeps the bridge: the new page gets the channel,
    // the previous one loses it. Call this one, not QWebEngineView::setPage,
    // which knows nothing of the bridge. Loads nothing by itself.
    void setPage(QWebEnginePage *page);

    // With deleted true the view owns the module (create it with new).
    void addEventModule(EventModule *eventModule, bool deleted = true);
    // Connects receiver's slot bool onMessage(const std::string&, json&) to
    // the page's system events, after the receivers added before it.
    void addSystemEventHandle(QObject *receiver);
    // The same for a function or lambda, checked when it is compiled; the
    // connection ends with context (or with the view when there is none).
    template<typename Handler, typename = std::enable_if_t<!std::is_convertible<Handler, QObject *>::value>>
    QMetaObject::Connection addSystemEventHandle(Handler &&handler)
    {
        return addSystemEventHandle(nullptr, std::forward<Handler>(handler));
    }
    template<typename Handler>
    QMetaObject::Connection addSystemEventHandle(const QObject *context, Handler &&handler)
    {
        static_assert(std::is_invocable_r<bool, std::decay_t<Handler> &, const std::string &, json &>::value,
                      "a system-event handler is called as bool(const std::string &eventName, json &parameter)");
        return connectSystemEventHandler(context, SystemEventHandler(std::forward<Handler>(handler)));
    }

    // Lets documents from url's origin (as for the constructor's URL) use
    // the bridge too. Data:, about: and other opaque origins never match.
    void allowOrigin(const QUrl &url);
    // Lets file: documents in directory and below use the bridge.
    void allowFileDirectory(const QString &directory);
    // With false, every document that gets into the page may use the bridge.
    void setOriginCheckEnabled(bool enabled);
    bool isOriginCheckEnabled() const;
    // With true, main-frame navigations to documents the bridge would refuse
    // are turned back. Off by default: a host may want to show such pages,
    // without the bridge.
    void setNavigationRestricted(bool restricted);
    bool isNavigationRestricted() const;

Q_SIGNALS:
    // A document the bridge does not answer has committed in the page.
    void bridgeRefused(const QUrl &url);

public Q_SLOTS:
    // pos is a global point in logical pixels.
    bool checkTitleBar(QPoint pos);
    bool checkMaximizeButton(QPoint pos);
    bool onMessage(const std::string &eventName, json &parameter);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void updateRect(int);

private:
    using SystemEventHandler = std::function<bool(const std::string &, json &)>;
    QMetaObject::Connection connectSystemEventHandler(const QObject *context, SystemEventHandler handler);

    void preparePage(QWebEnginePage *page);

    QWebChannel *channel;
    WebEventDispatch *eventDispatch;
    QList<TitleRectData> titleRects;
    QRect maximizeButton;
    Kavri::NavigationGuard *navigationGuard;
};

#endif // KAVRI_WEBENGINEVIEW_H
