// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_REPLYREGISTRY_H
#define KAVRI_REPLYREGISTRY_H

#include <QtCore/QtGlobal>

#include <memory>
#include <unordered_map>

namespace Kavri {

class ReplyState;

/*
 * The deferred requests a page waits for, each tied to the document that
 * asked. An id is handed out while the module's call runs and opened once
 * it has returned; each is settled at most once. When its document goes or
 * the page cancels it, the request is closed and its reply told that nobody
 * waits any more: a later answer goes nowhere. GUI thread only.
 */
class ReplyRegistry
{
public:
    struct Ticket
    {
        quint64 id = 0;
        quint64 document = 0;
        std::shared_ptr<ReplyState> state;
    };

    Ticket issue(quint64 document);
    // The call has returned while its document is still current.
    void open(const Ticket &ticket);
    // Closes id for its answer; false when it is not open.
    bool settle(quint64 id, quint64 &document);
    // The page gave up on id: true when its document still waited for it.
    bool cancel(quint64 id, quint64 document);
    void forgetDocument(quint64 document);

    std::size_t openCount() const { return waiting.size(); }

private:
    struct Open
    {
        quint64 document = 0;
        std::shared_ptr<ReplyState> state;
    };

    std::unordered_map<quint64, Open> waiting;
    quint64 lastId = 0;
};

} // namespace Kavri

#endif // KAVRI_REPLYREGISTRY_H
