// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_NOTIFICATIONSERVICE_H
#define KAVRI_NOTIFICATIONSERVICE_H

#include "services/notificationrules.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Kavri {

// One notification, checked already.
struct NotificationRequest
{
    std::string title;
    std::string body;
    std::string icon;
    std::vector<NotificationAction> actions;
};

// The desktop's notification service, one backend per platform.
class NotificationService : public QObject
{
    Q_OBJECT
public:
    // Called once with the id the service gave, or with why there is none.
    // It may be called after the service is gone: it must not need it.
    using Done = std::function<void(std::uint32_t id, const std::optional<ServiceProblem> &problem)>;

    static NotificationService *create(QObject *parent);

    virtual void notify(const NotificationRequest &request, Done done) = 0;
    virtual void close(std::uint32_t id) = 0;

Q_SIGNALS:
    // For any notification the service shows; the module keeps to its own.
    void actionInvoked(std::uint32_t id, const QString &action);
    // reason: 1 expired, 2 dismissed by the user, 3 closed by a call, else undefined.
    void closed(std::uint32_t id, std::uint32_t reason);

protected:
    using QObject::QObject;
};

} // namespace Kavri

#endif // KAVRI_NOTIFICATIONSERVICE_H
