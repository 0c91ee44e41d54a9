// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_WEBENGINEVIEW_H
#define KAVRI_WEBENGINEVIEW_H

/*! \file
 * WebEngineView: the web view of a Kavri application, with the bridge in place.
 */

#include <kavri/json.h>
#include <kavri/kavri_export.h>
#include <kavri/ownership.h>
#include <kavri/titlerectdata.h>

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QUrl>
#include <QtWebEngineWidgets/QWebEngineView>
#include <QWebEnginePage>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

class QWebEnginePage;

namespace Kavri {

class EventModule;
class WebEngineViewPrivate;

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
 * FramelessHelper asks on every hit test. An element marked
 * data-kavri-maximize in the bar is the maximise button: checkMaximizeButton()
 * answers from it, for the snap layouts of Windows 11.
 *
 * The bridge answers only documents from the origin of the URL the view was
 * constructed with: for qrc: any qrc: document, for file: the directory of
 * that file and below, otherwise the same scheme, host and port. Any other
 * document in the page gets the reply {"code":"origin-not-allowed","error":"origin not allowed"} to every
 * request, false to every system event, and no pushes; bridgeRefused() tells
 * the host. Pushes sent while a navigation is under way wait for its verdict.
 * Each way of widening this lets more pages call every registered module.
 *
 * Beyond the bridge a page gets little by default: refused documents do not
 * load (setNavigationRestricted()), clicked links elsewhere open in the
 * system browser, no external program starts (allowExternalScheme()), every
 * permission is denied (setPermissionPolicy()), foreign documents get no
 * dialogs, and the application's qrc: and kavri: files load only for its own
 * documents. On a page of the host's the permissions and the application's
 * files are guarded as well; its dialogs and new windows, and under Qt 5 its
 * navigations beyond turning refused documents back, are its own.
 *
 * The page is transparent where its window can show it: on Qt 5 always, on
 * Qt 6 in a top-level window with Qt::WA_TranslucentBackground. Elsewhere on
 * Qt 6 it gets the view's palette colour for QPalette::Window, the colour
 * that would have shown through it.
 *
 * When the page cannot draw (its load failed, its renderer died and is not
 * reloaded, or the bridge refused its document) a native fallback covers it,
 * says what went wrong and offers Reload; in a frameless window it brings a
 * bar that moves the window and a Close button. After a renderer crash the
 * view reloads by itself, up to a limit. \sa setPageFallback(),
 * setCrashRecoveryEnabled()
 */
class KAVRI_EXPORT WebEngineView : public QWebEngineView
{
    Q_OBJECT
public:
    /*! Creates a view on a page of its own, with the bridge, and loads \a url. */
    explicit WebEngineView(QUrl url, QWidget *parent = nullptr);
    /*!
     * Shows \a page, the host's own (a subclass of QWebEnginePage, or one on
     * a profile of its own), with the bridge, and loads \a url in it. A page
     * without a parent becomes the view's child; a null page is the same as
     * the other constructor.
     */
    WebEngineView(QWebEnginePage *page, QUrl url, QWidget *parent = nullptr);
    /*!
     * Deletes the modules the view owns (with the shares they own) unless
     * another view owns them too; modules also on other views stay there.
     */
    ~WebEngineView() override;

    /*!
     * Replaces the page and keeps the bridge: \a page gets the channel, the
     * previous one loses it (and is deleted when it is the view's child), and
     * the title-bar regions are dropped. Loads nothing by itself. Call this
     * one, not QWebEngineView::setPage(), which knows nothing of the bridge.
     */
    void setPage(QWebEnginePage *page);

    /*!
     * Registers \a eventModule under its name, replacing a module registered
     * under the same name before. With Ownership::ViewOwns (the default) the
     * view owns the module (create it with new) and deletes it with itself
     * or when it is replaced; with Ownership::HostOwns the module may be
     * destroyed first, and is then forgotten. One module may be registered
     * on several views: it answers each page, and its send() reaches the
     * view that registered it last; views registering it with Ownership::ViewOwns own it together,
     * and the last of them to let it go deletes it.
     */
    void addEventModule(EventModule *eventModule, Ownership ownership = Ownership::ViewOwns);
    /*!
     * Registers \a eventModule as above, for documents from \a origins only
     * (each judged as allowOrigin() judges it); an empty list means every
     * document the bridge answers. A request from any other document is
     * answered exactly as for a module that is not there,
     * "can't find module handler" (code "unknown-module"). EventModule::callerOrigin() tells
     * the module which document is asking.
     */
    void addEventModule(EventModule *eventModule, Ownership ownership, const QList<QUrl> &origins);
    /*! Registers \a eventModule, owned by the view when \a deleted is true. \deprecated Use the Ownership form. */
    [[deprecated("use addEventModule(module, Kavri::Ownership::ViewOwns or HostOwns)")]]
    void addEventModule(EventModule *eventModule, bool deleted)
    {
        addEventModule(eventModule, deleted ? Ownership::ViewOwns : Ownership::HostOwns);
    }
    /*! Registers \a eventModule for \a origins only, owned by the view when \a deleted is true. \deprecated Use the Ownership form. */
    [[deprecated("use addEventModule(module, Kavri::Ownership::ViewOwns or HostOwns, origins)")]]
    void addEventModule(EventModule *eventModule, bool deleted, const QList<QUrl> &origins)
    {
        addEventModule(eventModule, deleted ? Ownership::ViewOwns : Ownership::HostOwns, origins);
    }

    /*!
     * Connects \a receiver's slot bool onMessage(const std::string&, json&)
     * to the page's system events (kavri.systemEvent()), after the handlers
     * added before it. The page gets the last handler's result. The
     * connection ends when \a receiver is destroyed; a receiver without that
     * slot, spelled exactly so, is not connected and Qt warns at run time:
     * prefer the functor form.
     */
    void addSystemEventHandler(QObject *receiver);
    /*!
     * Adds \a handler, a function or lambda called as
     * bool(const std::string &eventName, json &parameter), to the page's
     * system events; the compiler checks the signature. The connection lasts
     * as long as the view.
     */
    template<typename Handler, typename = std::enable_if_t<!std::is_convertible<Handler, QObject *>::value>>
    QMetaObject::Connection addSystemEventHandler(Handler &&handler)
    {
        return addSystemEventHandler(nullptr, std::forward<Handler>(handler));
    }
    /*!
     * Adds \a handler as above; the connection ends when \a context is
     * destroyed (with the view when \a context is null).
     */
    template<typename Handler>
    QMetaObject::Connection addSystemEventHandler(const QObject *context, Handler &&handler)
    {
        static_assert(std::is_invocable_r<bool, std::decay_t<Handler> &, const std::string &, json &>::value,
                      "a system-event handler is called as bool(const std::string &eventName, json &parameter)");
        return connectSystemEventHandler(context, SystemEventHandler(std::forward<Handler>(handler)));
    }
    /*! The former name of addSystemEventHandler(QObject *). \deprecated Use addSystemEventHandler(). */
    [[deprecated("use addSystemEventHandler")]] void addSystemEventHandle(QObject *receiver)
    {
        addSystemEventHandler(receiver);
    }
    /*! The former name of addSystemEventHandler(Handler &&). \deprecated Use addSystemEventHandler(). */
    template<typename Handler, typename = std::enable_if_t<!std::is_convertible<Handler, QObject *>::value>>
    [[deprecated("use addSystemEventHandler")]] QMetaObject::Connection addSystemEventHandle(Handler &&handler)
    {
        return addSystemEventHandler(nullptr, std::forward<Handler>(handler));
    }
    /*! The former name of addSystemEventHandler(const QObject *, Handler &&). \deprecated Use addSystemEventHandler(). */
    template<typename Handler>
    [[deprecated("use addSystemEventHandler")]] QMetaObject::Connection addSystemEventHandle(const QObject *context,
                                                                                           Handler &&handler)
    {
        return addSystemEventHandler(context, std::forward<Handler>(handler));
    }

    /*!
     * The URL the view was constructed with. Documents of its origin (judged
     * as the bridge judges them) are the application's own: the desktop
     * services are granted to them and to no other by default.
     */
    QUrl applicationUrl() const;

    /*!
     * Lets documents from \a url's origin (judged as for the constructor's
     * URL) use the bridge too. Data:, about: and other opaque origins never
     * match.
     */
    void allowOrigin(const QUrl &url);
    /*! Lets file: documents in \a directory and below use the bridge. */
    void allowFileDirectory(const QString &directory);
    /*!
     * With \a enabled false, every document that gets into the page may use
     * the bridge. On by default.
     */
    void setOriginCheckEnabled(bool enabled);
    /*! Whether the bridge answers only allowed documents. \sa setOriginCheckEnabled() */
    bool isOriginCheckEnabled() const;
    /*!
     * With \a restricted true (the default), main-frame navigations to
     * documents the bridge would refuse are turned back; on the view's own
     * page an http(s) one the user clicked opens in the system browser, as
     * does a new window (target=_blank, window.open) the user asked for.
     * With false, such documents load in the view, without the bridge, and
     * new windows open nowhere.
     */
    void setNavigationRestricted(bool restricted);
    /*! Whether refused navigations are turned back. \sa setNavigationRestricted() */
    bool isNavigationRestricted() const;

    /*!
     * How many pushes and answers were dropped so far because they found no
     * room: more than the outbox holds for the page while a navigation is
     * under way, or more than the process holds for pushes from other
     * threads. \sa pushesDropped()
     */
    quint64 droppedPushCount() const;

    /*!
     * Lets a click in an allowed document open links of \a scheme (such as
     * "mailto") with the desktop's program for it (QDesktopServices). No
     * scheme is allowed by default: the page starts no external program.
     * Schemes the web engine loads itself are not affected.
     */
    void allowExternalScheme(const QString &scheme);

    /*!
     * Decides a page's request for \a feature (geolocation, notifications,
     * camera, microphone, screen capture...) from a frame of \a origin:
     * true grants it. Called only for requests from the documents the
     * bridge answers (and their own origin's frames); every other request,
     * and every request while no policy is set, is denied at once.
     */
    using PermissionPolicy = std::function<bool(const QUrl &origin, QWebEnginePage::Feature feature)>;
    /*! Sets the one place that grants permissions; see PermissionPolicy. */
    void setPermissionPolicy(PermissionPolicy policy);

    /*!
     * With \a enabled true (the default) the view reloads its page after the
     * renderer died, queued, unless this is the third crash within a minute:
     * then, and at once with \a enabled false, the fallback shows instead.
     * pageGone(true) is emitted either way; a host that reloads by itself
     * turns this off.
     */
    void setCrashRecoveryEnabled(bool enabled);
    /*! Whether the view reloads after a crash. \sa setCrashRecoveryEnabled() */
    bool isCrashRecoveryEnabled() const;
    /*!
     * Turns the native fallback over a page that cannot draw on (\a enabled
     * true, the default) or off, and gives it \a styleSheet (kept as it is
     * when null). Its object names: kavriPageFallback, kavriFallbackBar,
     * kavriFallbackTitle, kavriFallbackClose, kavriFallbackHeading,
     * kavriFallbackDetail, kavriFallbackReload.
     */
    void setPageFallback(bool enabled, const QString &styleSheet = QString());
    /*! Whether the fallback may show. \sa setPageFallback() */
    bool isPageFallbackEnabled() const;

    /*!
     * With \a follows true (the default) the view's window takes the page's
     * title (its \<title\>, as it changes), which is also what a screen reader
     * announces for the window, unless the window's title is the host's own:
     * one that is not empty and that the view did not put there, set before
     * the view or after it. Clearing the title gives it back to the page.
     * A page without a title leaves the window's as it is.
     */
    void setWindowTitleFollowsPage(bool follows);
    /*! Whether the window takes the page's title. \sa setWindowTitleFollowsPage() */
    bool windowTitleFollowsPage() const;

Q_SIGNALS:
    /*!
     * Emitted, at most once per turn of the event loop, when pushes or
     * answers were dropped for want of room; \a total is droppedPushCount().
     */
    void pushesDropped(quint64 total);
    /*! Emitted when a document the bridge does not answer, at \a url, has committed in the page. */
    void bridgeRefused(const QUrl &url);
    /*!
     * Emitted when the client of a document the bridge answers has connected,
     * once per document (never for a refused one); it receives pushes
     * from now on, so this is the moment to send it its first state. Pushes
     * sent while no client is connected (before this, and after pageGone())
     * are lost.
     */
    void pageConnected();
    /*!
     * Emitted when the page's document whose client had connected has gone:
     * the next document committed in its place (a reload, a navigation), or
     * its renderer died (\a crashed true, told even when no client had
     * connected). A navigation that replaces nothing (refused, stopped, a
     * download) is no end. Its deferred requests are dropped and their replies
     * told that nobody waits, its open menu closes, and nothing meant for it
     * reaches the next document. After a crash the next load (reload() or any
     * other) gets the bridge back with the same modules; until then pushes are
     * dropped.
     *
     * This and every other signal of the view's bridge is emitted from the
     * event loop, after whatever caused it has returned: a receiver may
     * delete the view.
     */
    void pageGone(bool crashed);

public Q_SLOTS:
    /*!
     * True when the global point \a pos (logical pixels) is in the title bar
     * the page last reported: inside a bar and outside its holes. While the
     * fallback shows, its bar is the title bar instead.
     */
    bool checkTitleBar(QPoint pos);
    /*!
     * True when \a pos is on the maximise button the page last reported,
     * inside the title bar.
     */
    bool checkMaximizeButton(QPoint pos);

protected:
    /*! Does nothing. \deprecated Nothing calls it; kept so that subclasses calling it still build. */
    [[deprecated("does nothing")]] void updateRect(int) {}

private:
    using SystemEventHandler = std::function<bool(const std::string &, json &)>;
    QMetaObject::Connection connectSystemEventHandler(const QObject *context, SystemEventHandler handler);

    friend class WebEngineViewPrivate;
    std::unique_ptr<WebEngineViewPrivate> d;
};

} // namespace Kavri

/*! The global name of Kavri::WebEngineView. */
using WebEngineView = Kavri::WebEngineView;

#endif // KAVRI_WEBENGINEVIEW_H
