// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bridge/replyregistry.h"

#include "bridge/replystate.h"

#include <vector>

namespace Kavri {

// Hands out ids for deferred requests and maps each open id to its document and shared state.
// Settling, cancelling and forgetting a document all erase the entry, so the first to come wins
// and later ones find nothing. Ids keep rising across documents.
ReplyRegistry::Ticket ReplyRegistry::issue(quint64 document)
{
    Ticket ticket;
    ticket.id = ++lastId;
    ticket.document = document;
    ticket.state = std::make_shared<ReplyState>();
    return ticket;
}

void ReplyRegistry::open(const Ticket &ticket)
{
    waiting[ticket.id] = Open{ticket.document, ticket.state};
}

bool ReplyRegistry::settle(quint64 id, quint64 &document)
{
    const auto found = waiting.find(id);
    if (found == waiting.end())
        return false;
    document = found->second.document;
    waiting.erase(found);
    return true;
}

bool ReplyRegistry::cancel(quint64 id, quint64 document)
{
    const auto found = waiting.find(id);
    // A document can cancel only its own requests; an id of another stays open.
    if (found == waiting.end() || found->second.document != document)
        return false;
    const std::shared_ptr<ReplyState> state = std::move(found->second.state);
    waiting.erase(found);
    state->stop();
    return true;
}

void ReplyRegistry::forgetDocument(quint64 document)
{
    // Collected first, so that stop() runs only once the walk is over and the document's entries
    // are gone.
    std::vector<std::shared_ptr<ReplyState>> stopped;
    for (auto it = waiting.begin(); it != waiting.end();) {
        if (it->second.document == document) {
            stopped.push_back(std::move(it->second.state));
            it = waiting.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto &state : stopped)
        state->stop();
}

} // namespace Kavri
