// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bulk/bulkrule.h"

namespace Kavri {

bool isLargeText(std::size_t utf8Bytes)
{
    return utf8Bytes >= BulkThresholdBytes;
}

bool takesBulkForm(std::size_t utf8Bytes, bool pageReadsBulk)
{
    return pageReadsBulk && isLargeText(utf8Bytes);
}

} // namespace Kavri
