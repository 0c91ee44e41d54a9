// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "services/notificationrules.h"

#include <algorithm>
#include <set>

namespace Kavri {

namespace {

// Decides whether a notification may go out, in two independent checks. notificationProblem()
// judges the content and stops at the first fault, which it returns as a code and a message;
// NotificationRate::admit() judges the pace. The content check keeps no state, while the rate
// remembers when it last admitted something.
ServiceProblem tooLarge(const char *what, std::size_t bound)
{
    return {"ETOOLARGE", std::string(what) + " too long: at most " + std::to_string(bound) + " bytes"};
}

} // namespace

bool isIconName(const std::string &icon)
{
    // The character test below lets dots through, so ".." would pass it; the first character has
    // to be checked apart. "a.b" is still a name.
    if (icon.empty() || icon.front() == '.')
        return false;
    return std::all_of(icon.begin(), icon.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_'
            || c == '-';
    });
}

std::optional<ServiceProblem> notificationProblem(const std::string &title, const std::string &body,
                                                  const std::string &icon,
                                                  const std::vector<NotificationAction> &actions)
{
    if (title.empty())
        return ServiceProblem{"EINVAL", "a notification needs a title"};
    if (title.size() > NotificationBounds::TitleBytes)
        return tooLarge("title", NotificationBounds::TitleBytes);
    if (body.size() > NotificationBounds::BodyBytes)
        return tooLarge("body", NotificationBounds::BodyBytes);
    if (icon.size() > NotificationBounds::IconBytes)
        return tooLarge("icon", NotificationBounds::IconBytes);
    if (!icon.empty() && !isIconName(icon))
        return ServiceProblem{"EINVAL", "icon is not an icon name: letters, digits, '.', '_' and '-' only"};
    if (actions.size() > NotificationBounds::Actions)
        return ServiceProblem{"ETOOLARGE", "too many actions: at most " + std::to_string(NotificationBounds::Actions)};
    std::set<std::string> ids;
    for (const NotificationAction &action : actions) {
        if (action.id.empty() || action.label.empty())
            return ServiceProblem{"EINVAL", "an action needs an id and a label"};
        if (action.id.size() > NotificationBounds::ActionBytes || action.label.size() > NotificationBounds::ActionBytes)
            return tooLarge("action id or label", NotificationBounds::ActionBytes);
        // insert() gives false in second when the id is there already. Ids are compared exactly,
        // so "open" and "Open" are two actions.
        if (!ids.insert(action.id).second)
            return ServiceProblem{"EINVAL", "two actions have the id \"" + action.id + "\""};
    }
    return std::nullopt;
}

bool NotificationRate::admit(std::int64_t now)
{
    // With a monotonic now the oldest time is in front, so the loop can stop at the first one
    // still inside the window. A time of 0 counts at 9999 and is dropped at 10000.
    while (!recent.empty() && now - recent.front() >= Window)
        recent.pop_front();
    // A refused call is not recorded, so retrying does not lengthen the wait.
    if (recent.size() >= Burst)
        return false;
    recent.push_back(now);
    return true;
}

} // namespace Kavri
