// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_NOTIFICATIONMODULE_H
#define KAVRI_NOTIFICATIONMODULE_H

/*! \file
 * Kavri::NotificationModule: desktop notifications the page shows.
 */

#include <kavri/commandmodule.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Kavri {

/*! A button of a notification: \a id comes back in the "action" push, \a label is shown. */
struct NotificationAction
{
    std::string id;    //!< what the "action" push names
    std::string label; //!< what the user sees
};
KAVRI_STRUCT(NotificationAction, id, label)

/*! The user's click on a notification or one of its actions: the push "action". */
struct NotificationActivation
{
    std::uint32_t id = 0; //!< the notification, as "show" answered it
    std::string action;   //!< the action's id; "default" for a click on the notification itself
};
KAVRI_STRUCT(NotificationActivation, id, action)

/*! Why a notification went. */
enum class NotificationCloseReason {
    Expired,   //!< its time ran out
    Dismissed, //!< the user closed it
    Closed,    //!< the page's "close"
    Undefined  //!< the service did not say
};
KAVRI_ENUM(NotificationCloseReason, {NotificationCloseReason::Expired, "expired"},
           {NotificationCloseReason::Dismissed, "dismissed"}, {NotificationCloseReason::Closed, "closed"},
           {NotificationCloseReason::Undefined, "undefined"})

/*! A notification that is gone: the push "closed". */
struct NotificationClosed
{
    std::uint32_t id = 0;                                               //!< the notification
    NotificationCloseReason reason = NotificationCloseReason::Undefined; //!< why
};
KAVRI_STRUCT(NotificationClosed, id, reason)

class NotificationModulePrivate;

/*!
 * The page's desktop notifications, through the desktop's notification
 * service (org.freedesktop.Notifications on the session bus).
 *
 * Commands: "show" {title, body?, icon?, actions?} answers the
 * notification's id once the service has it; "close" {id} takes it away.
 * Pushes, declared for the page's types: "action" (NotificationActivation)
 * when the user clicks the notification (action "default") or one of its
 * actions, "closed" (NotificationClosed) when it is gone, for this
 * module's notifications only.
 *
 * Refusals are CommandErrors: "EUNAVAILABLE" without a notification
 * service (and always where Qt has no D-Bus), "ETOOLARGE" and "EINVAL" for
 * texts beyond their bounds or an icon that is not an icon name, "ERATE"
 * for more than 10 notifications within 10 seconds.
 *
 * Register it for the application's own documents only:
 * \code
 * view->addEventModule(new Kavri::NotificationModule, Kavri::Ownership::ViewOwns, {QUrl(QStringLiteral("qrc:/"))});
 * \endcode
 */
class KAVRI_EXPORT NotificationModule : public CommandModule
{
    Q_OBJECT
public:
    /*! A module answering requests addressed to \a name. */
    explicit NotificationModule(std::string name = "notification");
    ~NotificationModule() override;

private:
    void connectService();

    std::unique_ptr<NotificationModulePrivate> d;
};

} // namespace Kavri

#endif // KAVRI_NOTIFICATIONMODULE_H
