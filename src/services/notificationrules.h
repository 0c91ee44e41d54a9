// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_NOTIFICATIONRULES_H
#define KAVRI_NOTIFICATIONRULES_H

#include <kavri/notificationmodule.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace Kavri {

// What a page may put into one notification. A notification server keeps
// what it is given, so the bounds keep a page from filling its memory.
struct NotificationBounds
{
    static constexpr std::size_t TitleBytes = 256;
    static constexpr std::size_t BodyBytes = 4096;
    static constexpr std::size_t IconBytes = 256;
    static constexpr std::size_t Actions = 8;
    static constexpr std::size_t ActionBytes = 64;
};

// A refusal: the CommandError's code and message.
struct ServiceProblem
{
    std::string code;
    std::string message;
};

// The first thing wrong with a notification, or none.
std::optional<ServiceProblem> notificationProblem(const std::string &title, const std::string &body,
                                                  const std::string &icon,
                                                  const std::vector<NotificationAction> &actions);

// Whether a text is a name from the icon theme: no path, so that a page
// cannot have the notification server read a file of its choosing.
bool isIconName(const std::string &icon);

// At most Burst notifications within any Window milliseconds: a page that
// loops over show() gets an error, not a screen of bubbles.
class NotificationRate
{
public:
    static constexpr std::size_t Burst = 10;
    static constexpr std::int64_t Window = 10000;

    // Whether one more may go out at `now` (a monotonic time in
    // milliseconds); counts it when it may.
    bool admit(std::int64_t now);

private:
    std::deque<std::int64_t> recent;
};

} // namespace Kavri

#endif // KAVRI_NOTIFICATIONRULES_H
