// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bridge/sendbudget.h"

#include <atomic>

namespace Kavri {

namespace {

// Reserves room in two process-wide counters before checking the limits, undoes the reservation on
// refusal, and otherwise leaves it to the ticket's destructor to return.
std::atomic<std::size_t> textsInFlight{0};
std::atomic<std::size_t> bytesInFlight{0};

struct Ticket
{
    explicit Ticket(std::size_t bytes) : bytes(bytes) {}
    Ticket(const Ticket &) = delete;
    Ticket &operator=(const Ticket &) = delete;
    std::size_t bytes;
    ~Ticket()
    {
        bytesInFlight.fetch_sub(bytes, std::memory_order_relaxed);
        textsInFlight.fetch_sub(1, std::memory_order_relaxed);
    }
};

} // namespace

std::shared_ptr<void> SendBudget::take(std::size_t bytes)
{
    // Read first: threads finding no room share the counters' cache line
    // instead of taking it from each other (and from the GUI thread, which
    // gives room back) on every try.
    if (textsInFlight.load(std::memory_order_relaxed) >= MaxTexts
        || bytesInFlight.load(std::memory_order_relaxed) + bytes > MaxBytes)
        return nullptr;
    if (textsInFlight.fetch_add(1, std::memory_order_relaxed) >= MaxTexts) {
        textsInFlight.fetch_sub(1, std::memory_order_relaxed);
        return nullptr;
    }
    if (bytesInFlight.fetch_add(bytes, std::memory_order_relaxed) + bytes > MaxBytes) {
        bytesInFlight.fetch_sub(bytes, std::memory_order_relaxed);
        textsInFlight.fetch_sub(1, std::memory_order_relaxed);
        return nullptr;
    }
    // One allocation for the ticket and its count.
    return std::make_shared<Ticket>(bytes);
}

} // namespace Kavri
