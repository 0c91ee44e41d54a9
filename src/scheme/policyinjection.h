// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_POLICYINJECTION_H
#define KAVRI_POLICYINJECTION_H

#include <QtCore/QByteArray>

namespace Kavri {

// The HTML document with a <meta http-equiv="Content-Security-Policy"> for
// policy as the first element of its head, before anything that could load
// or run: after the doctype, comments and the <html> and <head> tags, before
// the first other tag or text. Neither flavour of Qt lets a scheme handler
// send response headers, so this is the closest the scheme gets to one; an
// empty policy leaves the document as it is.
QByteArray withContentSecurityPolicy(const QByteArray &html, const QByteArray &policy);

} // namespace Kavri

#endif // KAVRI_POLICYINJECTION_H
