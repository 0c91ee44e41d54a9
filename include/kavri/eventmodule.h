// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_EVENTMODULE_H
#define KAVRI_EVENTMODULE_H

/*! \file
 * EventModule, the base of every module; includes the whole JSON library and ShareEventModule.
 */

#include <kavri/deferredreply.h>
#include <kavri/json.h>
#include <kavri/kavri_export.h>
#include <kavri/ownership.h>

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>

// Modules read and write the envelope's values.
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
// Qt 6's moc records stream operators for every complete type in a signal or
// slot. json converts implicitly to anything, so that lookup drags in traits
// of Qt's incomplete types and fails to compile: json has no Qt streaming.
class QDataStream;
class QDebug;
template <>
struct QTypeTraits::has_ostream_operator<QDataStream, json> : std::false_type {};
template <>
struct QTypeTraits::has_istream_operator<QDataStream, json> : std::false_type {};
template <>
struct QTypeTraits::has_ostream_operator<QDebug, json> : std::false_type {};
#endif

class QMenu;

namespace Kavri {

class EventModulePrivate;
class ShareEventModule;

/*!
 * A named handler of page requests.
 *
 * Derive from it and override onMessage() (and contextMenu() to offer a
 * context menu), or use its thin forms: SignalEventModule answers through a
 * signal instead of the virtual functions, ShareEventModule is a module
 * without a name of its own. Register a module with
 * WebEngineView::addEventModule(), on one view or on several: one instance
 * then answers the pages of all of them. Requests a module does not handle
 * itself are offered to its shares (addShareEventModule()) in the order they
 * were attached. send() pushes to the pages of the views the module is
 * registered on (and a share's to its holders' pages), broadcast() to every
 * page in the process.
 *
 * Who deletes a module is said when it is registered or attached
 * (Kavri::Ownership): the host, or the views and modules holding it, in
 * which case the last of them to let it go deletes it. Deleting a module
 * unregisters it from every view and detaches it from every module that
 * consulted it.
 *
 * A module lives on the GUI thread, where its handlers are called. send()
 * and broadcast() may also be called from any other thread while the module
 * lives: the push is written there and sent from the GUI thread, after the
 * pushes that thread made before it. Pushes from other threads that the GUI
 * thread has not sent yet are bounded for the whole process; one beyond the
 * bound is dropped and counted (WebEngineView::droppedPushCount()). To answer
 * a request later, take its DeferredReply in onMessage().
 */
class KAVRI_EXPORT EventModule : public QObject
{
    Q_OBJECT
public:
    /*!
     * Creates a module that answers requests addressed to \a name; names are
     * case-sensitive and unique within one view.
     */
    explicit EventModule(std::string name);
    /*!
     * Unregisters the module from every view and detaches it from the
     * modules consulting it; detaches its shares, deleting those it owned
     * that no other view or module owns.
     */
    ~EventModule() override;

    /*! The name the page addresses the module by; a share's is empty. */
    std::string getName() const;

    /*!
     * Attaches \a shareModule, created with new, after the shares attached
     * before it; the modules holding it own it together. The same as
     * addShareEventModule(shareModule, Ownership::ViewOwns).
     */
    void addShareEventModule(ShareEventModule *shareModule);
    /*!
     * Attaches \a share, any module, after the shares attached before it:
     * onMessage()'s default offers it the requests this module declines,
     * and its send() reaches this module's pages as this module. Attached
     * twice, it is consulted twice. With Ownership::ViewOwns the modules
     * (and views) holding it with that ownership own it together, and the
     * last of them to let it go deletes it; with Ownership::HostOwns the
     * host deletes it, which detaches it from every holder.
     *
     * Nothing is attached (and Qt warns) when \a share is null, this module,
     * or a module that consults this one already: the caller keeps it.
     */
    void addShareEventModule(EventModule *share, Ownership ownership);

    /*!
     * Handles the page's request \a eventName. \a parameter is the request's
     * envelope: its "data" is what the page sent. Answer by writing
     * "response" or "error" into it and return true; return false to decline
     * (the page gets "<event> have not any handler"). An exception becomes
     * the error "module failed: ...". To answer later, take the request's
     * DeferredReply here.
     *
     * The default offers the request to the shares in order and returns
     * whether one accepted it; call it for the events you do not handle.
     */
    virtual bool onMessage(const std::string &eventName, json &parameter);
    /*!
     * Called for the page's "context-menu" request with its \a data: add
     * actions to \a menu, which is shown at the cursor after the page has
     * had its reply, when it holds any. The default adds none.
     */
    virtual void contextMenu(const json &data, QMenu *menu);

    /*!
     * The URL of the document whose request is being handled, as it
     * committed (a later history.pushState does not change it): valid inside
     * onMessage() and contextMenu() (and a share's), empty elsewhere. Take
     * what a later answer needs from it while still inside.
     */
    static QUrl callerOrigin();

    /*!
     * Pushes the event \a eventName, without data, to the page of the view
     * the module was registered on last (of those still alive; broadcast()
     * reaches every page), and for a share to the pages its
     * holders push to, as each holder (the page sees the push come from the
     * module it asked), each page once per name. Nothing happens while the
     * module is on no view and held by no module. Callable from any thread
     * while the module lives.
     */
    void send(const std::string &eventName);
    /*! Pushes \a eventName with \a data to this module's pages. \sa send() */
    void send(const std::string &eventName, const json &data);
    /*!
     * Pushes \a eventName, without data, to every page in the process, as
     * module "*". Callable from any thread while the module lives.
     */
    void broadcast(const std::string &eventName);
    /*! Pushes \a eventName with \a data to every page. \sa broadcast() */
    void broadcast(const std::string &eventName, const json &data);

private:
    friend class EventModulePrivate;

    std::unique_ptr<EventModulePrivate> d;
};

} // namespace Kavri

/*! The global name of Kavri::EventModule. */
using EventModule = Kavri::EventModule;

#include <kavri/shareeventmodule.h>

#endif // KAVRI_EVENTMODULE_H
