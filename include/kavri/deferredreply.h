// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_DEFERREDREPLY_H
#define KAVRI_DEFERREDREPLY_H

/*! \file
 * DeferredReply: a page request answered later, from any thread.
 */

#include <kavri/commanderror.h>
#include <kavri/json.h>
#include <kavri/kavri_export.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

class QObject;

namespace Kavri {

class DeferredReplyPrivate;

/*!
 * The reply to a page request, taken by a module to answer it later.
 *
 * Inside onMessage(), take() the reply from the request's envelope; the page
 * is told at once that its answer will come, and every other request goes on
 * being answered. Later, from any thread, call answer() or fail() exactly
 * once: the answer reaches the page from the GUI thread. A reply dropped
 * without an answer fails with "request abandoned".
 *
 * Each reply belongs to the document that asked: once that document is gone
 * (the page navigated, reloaded or its renderer died), the page cancelled the
 * request (an AbortSignal or a timeout of kavri.request()), or the view is
 * gone, answering does nothing and no answer reaches another document. A job
 * can ask isWaiting() and be told by whenNotWaiting() so that it stops, and
 * its progress pushes sent with send() reach only the document that asked.
 *
 * A reply has one owner: it can be moved, not copied, and is used from one
 * thread at a time (any thread).
 */
class KAVRI_EXPORT DeferredReply
{
public:
    /*! Creates a reply that answers nothing (isPending() is false). */
    DeferredReply() noexcept;
    /*! Takes over \a other's request; \a other answers nothing afterwards. */
    DeferredReply(DeferredReply &&other) noexcept;
    /*!
     * Takes over \a other's request; a request this reply still held fails
     * with "request abandoned" first.
     */
    DeferredReply &operator=(DeferredReply &&other) noexcept;
    DeferredReply(const DeferredReply &) = delete;
    DeferredReply &operator=(const DeferredReply &) = delete;
    /*! A reply still pending fails with "request abandoned". */
    ~DeferredReply();

    /*!
     * Takes the reply of the request whose \a envelope onMessage() received.
     *
     * Call it on the GUI thread, inside onMessage() (or a share's, or a
     * SignalEventModule receiver's). Whatever the handler then returns or
     * writes into the envelope no longer counts: the request is answered
     * through the reply. A second take() of the same request, a copy of the
     * envelope or a call outside onMessage() gives a reply that answers
     * nothing, and the request is answered as usual.
     */
    static DeferredReply take(json &envelope);

    /*! True until the reply is answered, failed, dropped or moved from. */
    bool isPending() const noexcept;

    /*!
     * True while the reply is pending and the page still waits for it: the
     * document that asked is still there and has not cancelled the request.
     * Callable from any thread.
     */
    bool isWaiting() const noexcept;
    /*!
     * Calls \a callback once, on \a context's thread and from its event loop,
     * when the page stops waiting for this request (its document went, or it
     * cancelled the request); soon after this call when it already has. Not
     * called once \a context is destroyed, nor for a request that was
     * answered while the page still waited. Does nothing when not pending.
     */
    void whenNotWaiting(const QObject *context, std::function<void()> callback);

    /*!
     * Pushes the event \a eventName, without data, as the module that took
     * the reply, to the document that asked only: after that document has
     * gone it reaches no page. Does nothing once the page no longer waits.
     * Callable from any thread while the reply is pending.
     */
    void send(const std::string &eventName);
    /*! Pushes \a eventName with \a data to the document that asked. \sa send() */
    void send(const std::string &eventName, const json &data);

    /*!
     * Answers the request with \a data, like a "response": the page's request
     * resolves with it; null answers without data. Ignored when not pending.
     */
    void answer(const json &data = json());
    /*!
     * Fails the request with \a error, like an "error"; a null error becomes
     * "request failed". Ignored when not pending.
     */
    void fail(const json &error);
    /*!
     * Fails the request with \a error's code and message, as a CommandError
     * thrown by a command does: {"code":code,"error":message}. Ignored when
     * not pending.
     */
    void fail(const CommandError &error);

private:
    friend class RequestRouter;
    explicit DeferredReply(std::unique_ptr<DeferredReplyPrivate> d) noexcept;
    void settle(const char *member, json value, std::string code = std::string());

    std::unique_ptr<DeferredReplyPrivate> d;
};

} // namespace Kavri

/*! The global name of Kavri::DeferredReply. */
using DeferredReply = Kavri::DeferredReply;

#endif // KAVRI_DEFERREDREPLY_H
