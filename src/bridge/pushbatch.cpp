// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bridge/pushbatch.h"

namespace Kavri {

QStringList PushBatch::add(const QString &text)
{
    QStringList now;
    if (goesAlone(text)) {
        if (count)
            now << take();
        now << text;
        return now;
    }
    // A comma before it and the closing bracket; the opening one once there are two.
    if (count && gathered.size() + (count == 1 ? 3 : 2) + text.size() > MaxUnits)
        now << take();
    if (count == 0) {
        gathered = text;
    } else {
        if (count == 1) {
            gathered.reserve(MaxUnits);
            gathered.prepend(QLatin1Char('['));
        }
        gathered += QLatin1Char(',');
        gathered += text;
    }
    ++count;
    return now;
}

QString PushBatch::take()
{
    if (count > 1)
        gathered += QLatin1Char(']');
    count = 0;
    QString out;
    out.swap(gathered);
    return out;
}

} // namespace Kavri
