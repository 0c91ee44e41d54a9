// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_TESTS_PUSHTEXTS_H
#define KAVRI_TESTS_PUSHTEXTS_H

#include <kavri/json.h>

#include <nlohmann/json.hpp>

#include <QtCore/QStringList>
#include <QtTest/QSignalSpy>

namespace KavriTest {

// The pushes one signalToWeb text carries: a batch "[p1,p2,...]" carries
// each of its envelopes (written again), any other text itself.
inline QStringList unpackPushes(const QString &text)
{
    if (!text.startsWith(QLatin1Char('[')))
        return {text};
    QStringList pushes;
    for (const json &push : json::parse(text.toStdString()))
        pushes << QString::fromStdString(push.dump());
    return pushes;
}

// Every push a spy on signalToWeb saw, in order, one text each.
inline QStringList pushTexts(const QSignalSpy &spy)
{
    QStringList pushes;
    for (const QList<QVariant> &args : spy)
        pushes << unpackPushes(args.at(0).toString());
    return pushes;
}

} // namespace KavriTest

#endif // KAVRI_TESTS_PUSHTEXTS_H
