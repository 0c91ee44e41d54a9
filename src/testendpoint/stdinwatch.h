// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_STDINWATCH_H
#define KAVRI_STDINWATCH_H

namespace Kavri::Endpoint {

// Quits the application once its standard input reaches its end, read
// error included, as when the process holding the other end of the pipe
// ends. Whatever arrives before is read and dropped. Call it when the
// QCoreApplication exists (as a pre-routine: from its constructor).
void quitWhenStandardInputCloses();

} // namespace Kavri::Endpoint

#endif // KAVRI_STDINWATCH_H
