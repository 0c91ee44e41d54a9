// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Appended to the lone include of <kavri/deferredreply.h>: failing with a
// JSON value chooses between fail()'s overloads, which needs CommandError.
void failBoth(Kavri::DeferredReply &reply)
{
    reply.fail(json("no"));
    reply.fail(Kavri::CommandError("E", "no"));
}
