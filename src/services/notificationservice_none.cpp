// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Where Qt has no D-Bus there is no notification service to reach.
#include "services/notificationservice.h"

namespace Kavri {

namespace {

class NoNotificationService : public NotificationService
{
public:
    using NotificationService::NotificationService;

    void notify(const NotificationRequest &, Done done) override
    {
        done(0, ServiceProblem{"EUNAVAILABLE", "the desktop has no notification service"});
    }
    void close(std::uint32_t) override {}
};

} // namespace

NotificationService *NotificationService::create(QObject *parent)
{
    return new NoNotificationService(parent);
}

} // namespace Kavri
