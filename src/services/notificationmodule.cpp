// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include <kavri/notificationmodule.h>

#include "services/notificationrules.h"
#include "services/notificationservice.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFutureInterface>
#include <QtCore/QPointer>

#include <deque>
#include <optional>
#include <set>

namespace Kavri {

// Lets a page show and close desktop notifications and hear what becomes of them. A show request
// is validated, counted against the rate limit and passed to the service, which is created on
// first use; the id that comes back is kept here and returned to the page through a future. Close
// requests and the service's signals are then matched against the kept ids, and those of other
// applications are dropped.
class NotificationModulePrivate
{
public:
    // Ids this module's notifications have, oldest first: the service
    // reports every application's, and a page hears of its own only.
    // Bounded: a service that never reports a close cannot grow it.
    static constexpr std::size_t KeptIds = 256;

    // ids answers lookups and order remembers age; both hold the same ids. An id already kept is
    // skipped, as a second entry in order would outlive its removal from ids.
    void keep(std::uint32_t id)
    {
        if (!ids.insert(id).second)
            return;
        order.push_back(id);
        // The 257th id pushes out the oldest. The page can then no longer close that notification
        // or hear of it.
        if (order.size() > KeptIds) {
            ids.erase(order.front());
            order.pop_front();
        }
    }
    void forget(std::uint32_t id)
    {
        if (ids.erase(id) == 0)
            return;
        // A linear search, at most KeptIds steps long.
        for (auto it = order.begin(); it != order.end(); ++it) {
            if (*it == id) {
                order.erase(it);
                break;
            }
        }
    }
    bool owns(std::uint32_t id) const { return ids.count(id) != 0; }

    QPointer<NotificationService> service;
    NotificationRate rate;
    QElapsedTimer clock;
    std::set<std::uint32_t> ids;
    std::deque<std::uint32_t> order;
};

namespace {

// Codes other than 1 to 3 become Undefined, so the page always gets a value of the enum.
NotificationCloseReason reasonOf(std::uint32_t reason)
{
    switch (reason) {
    case 1:
        return NotificationCloseReason::Expired;
    case 2:
        return NotificationCloseReason::Dismissed;
    case 3:
        return NotificationCloseReason::Closed;
    default:
        return NotificationCloseReason::Undefined;
    }
}

} // namespace

NotificationModule::NotificationModule(std::string name)
    : CommandModule(std::move(name))
    , d(std::make_unique<NotificationModulePrivate>())
{
    // Has to run before the first show, whose rate check reads the elapsed time.
    d->clock.start();
    declarePush<NotificationActivation>("action");
    declarePush<NotificationClosed>("closed");
    command("show", {"title", "body", "icon", "actions"},
            [this](const std::string &title, const std::optional<std::string> &body,
                   const std::optional<std::string> &icon, const std::optional<std::vector<NotificationAction>> &actions) {
                NotificationRequest request{title, body.value_or(std::string()), icon.value_or(std::string()),
                                            actions.value_or(std::vector<NotificationAction>())};
                // Comes before the rate check, so a malformed request does not count against the
                // limit.
                if (const auto problem = notificationProblem(request.title, request.body, request.icon, request.actions))
                    throw CommandError(problem->code, problem->message);
                if (!d->rate.admit(d->clock.elapsed()))
                    throw CommandError("ERATE", "too many notifications: at most "
                                                    + std::to_string(NotificationRate::Burst) + " within "
                                                    + std::to_string(NotificationRate::Window / 1000) + " seconds");
                connectService();
                // The id is only known once the service answers, so the command returns a future.
                // Copies of the promise share one state, which lets the callback finish what is
                // returned here.
                QFutureInterface<std::uint32_t> promise;
                promise.reportStarted();
                // The module may be gone when the service answers; the promise is still fulfilled,
                // only the id is not kept.
                const QPointer<NotificationModule> self(this);
                d->service->notify(request, [promise, self](std::uint32_t id,
                                                            const std::optional<ServiceProblem> &problem) mutable {
                    if (problem) {
                        promise.reportException(CommandError(problem->code, problem->message));
                    } else {
                        // Kept before the result is reported, so the id is already owned when the
                        // page uses it.
                        if (self)
                            self->d->keep(id);
                        promise.reportResult(id);
                    }
                    // Needed after a result and after an exception alike; without it the future
                    // would never finish.
                    promise.reportFinished();
                });
                return promise.future();
            });
    command("close", {"id"}, [this](std::uint32_t id) {
        // Only its own: a page closes no other application's notification.
        if (!d->service || !d->owns(id))
            throw CommandError("ENOENT", "no such notification: " + std::to_string(id));
        // The id stays owned until the service reports the close, or the page would not get its
        // "closed" event.
        d->service->close(id);
    });
}

NotificationModule::~NotificationModule() = default;

void NotificationModule::connectService()
{
    // Not before the page asks: a page that never notifies never touches the bus.
    if (d->service)
        return;
    // The signals are connected along with the creation, once per service, so no event is pushed
    // twice.
    d->service = NotificationService::create(this);
    NotificationModulePrivate *const p = d.get();
    connect(d->service, &NotificationService::actionInvoked, this, [this, p](std::uint32_t id, const QString &action) {
        if (p->owns(id))
            push("action", NotificationActivation{id, action.toStdString()});
    });
    connect(d->service, &NotificationService::closed, this, [this, p](std::uint32_t id, std::uint32_t reason) {
        if (!p->owns(id))
            return;
        // Forgotten before the push: the notification is over, and a later close of this id fails
        // with ENOENT.
        p->forget(id);
        push("closed", NotificationClosed{id, reasonOf(reason)});
    });
}

} // namespace Kavri
