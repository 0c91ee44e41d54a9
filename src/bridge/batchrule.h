// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_BATCHRULE_H
#define KAVRI_BATCHRULE_H

#include <QtCore/QStringView>

#include <cstddef>
#include <vector>

namespace Kavri {

/*
 * Requests a page issued in one turn travel as one text: one request per
 * line, joined by '\n', which no JSON text the page's client writes holds
 * outside a string, nor inside one (JSON escapes it). The answers come back
 * joined the same way, one per request, in their order.
 */
namespace Batch {

// Bounds of one batch, so that a page cannot make the host hold more for
// it than for a single large request: requests, and UTF-16 units in all.
constexpr std::size_t MaxRequests = 1024;
constexpr std::size_t MaxUnits = 4u * 1024 * 1024;

// The requests of batch, in order; false, with none, when it is over either bound.
bool split(QStringView batch, std::vector<QStringView> &requests);

} // namespace Batch

} // namespace Kavri

#endif // KAVRI_BATCHRULE_H
