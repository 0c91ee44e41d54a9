// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_TESTINPUT_H
#define KAVRI_TESTINPUT_H

#include <QtCore/QByteArray>

namespace Kavri::Endpoint {

// Keys for the pages of an application with the test endpoint, from a
// local socket: the web engine of Qt 5.15 never answers DevTools' key
// events, so kavri/playwright sends them here and they reach the page as
// the keyboard's do. Prepares a socket in a directory of this user's only
// and returns the line that names it ("kavri: test input PATH", or
// "kavri: no test input: ..."); the socket listens once the application
// object exists. Call it once, with the endpoint.
QByteArray prepareTestInput();

} // namespace Kavri::Endpoint

#endif // KAVRI_TESTINPUT_H
