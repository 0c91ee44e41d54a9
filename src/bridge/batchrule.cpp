// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bridge/batchrule.h"

namespace Kavri {

// Cuts a batch at its newlines in one pass, into views that stay valid only as long as the
// caller's text. An empty batch gives one empty request, and a trailing newline adds an empty last
// one.
bool Batch::split(QStringView batch, std::vector<QStringView> &requests)
{
    requests.clear();
    if (std::size_t(batch.size()) > MaxUnits)
        return false;
    const QChar *const begin = batch.data();
    const QChar *const end = begin + batch.size();
    const QChar *start = begin;
    for (const QChar *p = begin;; ++p) {
        if (p != end && *p != QLatin1Char('\n'))
            continue;
        // Tested before the append, so exactly MaxRequests lines pass.
        if (requests.size() == MaxRequests) {
            requests.clear();
            return false;
        }
        requests.emplace_back(start, p - start);
        if (p == end)
            return true;
        start = p + 1;
    }
}

} // namespace Kavri
