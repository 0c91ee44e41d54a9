// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_NOTIFICATIONMODULE_H
#define KAVRI_NOTIFICATIONMODULE_H

/*! \file
 * Kavri::NotificationModule: desktop notifications the page shows.
 */

#include <kavri/commandmodule.h>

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

class NotificationModulePrivate;

/*!
 * The page's desktop notifications, through the desktop's notification
 * service (org.freedesktop.Notifications on the session bus).
 *
 * Commands: "show" {title, body?, icon?, actions?} answers the
 * notification's id once the service has it; "close" {id} takes it away.
 * Pushes: "action" {id, action} when the user clicks the notification
 * (action "default") or one of its actions, "closed" {id, reason} when it
 * is gone ("expired", "dismissed", "closed" or "undefined"), for this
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
