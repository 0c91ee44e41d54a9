// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_PUSHPACE_H
#define KAVRI_PUSHPACE_H

#include <QtCore/QtGlobal>

namespace Kavri {

/*
 * How long the push courier rests between two slices of work while pushes
 * from threads keep coming. A thread that keeps working while every
 * processor is taken loses its place with the scheduler: each time it
 * wakes it waits behind the busy threads, and so do its timers and input.
 * The sign is plain: a rest that ends much later than asked. The rest then
 * doubles, up to MaxRestMs, so that the GUI thread works only a small part
 * of the time and wakes as promptly as an idle one; once rests end on time
 * it halves again, down to MinRestMs (as long as a slice), where pushes from
 * a few threads on an idle machine go at full speed.
 */
class PushPace
{
public:
    static constexpr int SliceMs = 1;
    static constexpr int MinRestMs = 1;
    static constexpr int MaxRestMs = 64;

    // The rest after one that was asked for restMs and took tookMs.
    static int nextRest(int restMs, qint64 tookMs);
};

} // namespace Kavri

#endif // KAVRI_PUSHPACE_H
