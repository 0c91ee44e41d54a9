// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_COMMANDREPLY_H
#define KAVRI_COMMANDREPLY_H

/*! \file
 * Kavri::CommandReply: a command's later answer, typed.
 */

#include <kavri/commanderror.h>
#include <kavri/commandtype.h>
#include <kavri/deferredreply.h>

#include <QtCore/QObject>

#include <functional>
#include <string>
#include <type_traits>
#include <utility>

namespace Kavri {

/*!
 * The reply of a command that answers later with a \a T: taken as a
 * command's first parameter instead of a DeferredReply, it types the
 * answer for TypeScript (the command's result is \a T) and for the
 * compiler, and keeps everything a DeferredReply knows of the page that
 * asked: whether it still waits, and the call when it stops waiting.
 * \code
 * module->command("pick", {"title"}, [](Kavri::CommandReply<std::string> reply, std::string title) {
 *     showPicker(title, [reply = std::move(reply)](std::string chosen) mutable { reply.answer(chosen); });
 * });
 * \endcode
 * It is moved, never copied, like the DeferredReply it holds.
 */
template <typename T>
class CommandReply
{
public:
    /*! The type of the answer. */
    using Value = T;

    /*! A reply that answers nothing. */
    CommandReply() = default;
    /*! Takes over \a reply's request. */
    explicit CommandReply(DeferredReply &&reply) noexcept : deferred(std::move(reply)) {}

    /*! Answers the request with \a value. Ignored when not pending. */
    template <typename U = T, typename = std::enable_if_t<!std::is_void_v<U>>>
    void answer(const U &value)
    {
        deferred.answer(CommandValue<U>::write(value));
    }
    /*! Answers a request whose result is void. Ignored when not pending. */
    template <typename U = T, typename = std::enable_if_t<std::is_void_v<U>>>
    void answer()
    {
        deferred.answer();
    }
    /*! Fails the request with \a error's code and message. Ignored when not pending. */
    void fail(const CommandError &error) { deferred.fail(error); }

    /*! True until answered, failed, dropped or moved from. \sa DeferredReply::isPending() */
    bool isPending() const noexcept { return deferred.isPending(); }
    /*! True while the page still waits for the answer. \sa DeferredReply::isWaiting() */
    bool isWaiting() const noexcept { return deferred.isWaiting(); }
    /*! Calls \a callback when the page stops waiting. \sa DeferredReply::whenNotWaiting() */
    void whenNotWaiting(const QObject *context, std::function<void()> callback)
    {
        deferred.whenNotWaiting(context, std::move(callback));
    }
    /*! Pushes \a eventName with \a data to the document that asked. \sa DeferredReply::send() */
    void send(const std::string &eventName, const json &data = json()) { deferred.send(eventName, data); }

private:
    DeferredReply deferred;
};

/// \cond INTERNAL
template <typename T>
struct IsCommandReply : std::false_type {};
template <typename T>
struct IsCommandReply<CommandReply<T>> : std::true_type {};
/// \endcond

} // namespace Kavri

#endif // KAVRI_COMMANDREPLY_H
