// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_BULKRULE_H
#define KAVRI_BULKRULE_H

#include <cstddef>

namespace Kavri {

// Replies, deferred answers and pushes are measured alike: in the UTF-8
// bytes of their written JSON, as the bulk scheme serves them. From this
// size on a text reaches the page sooner, and costs the host less, read
// from the bulk scheme than carried by the channel (the crossover measured
// by bench/bulk_bench on both Qt versions).
constexpr std::size_t BulkThresholdBytes = 256 * 1024;

// Whether a text of that many bytes is large: it is kept as the writer's
// UTF-8, never made UTF-16 unless it has to ride the channel after all.
bool isLargeText(std::size_t utf8Bytes);

// Whether such a text goes to the page as a notice of the bulk scheme: it
// is large and the page's client asked to read large texts there.
bool takesBulkForm(std::size_t utf8Bytes, bool pageReadsBulk);

} // namespace Kavri

#endif // KAVRI_BULKRULE_H
