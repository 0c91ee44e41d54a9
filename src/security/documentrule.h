// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_DOCUMENTRULE_H
#define KAVRI_DOCUMENTRULE_H

#include <QtCore/QUrl>

namespace Kavri {

/*
 * Whether something a frame of \a origin asks of the host (a native dialog,
 * a permission, an external program) is the application's own asking: the
 * bridge answers the main frame's document (\a documentAllowed, at
 * \a document) and the frame is of that document's origin. A frame of any
 * other origin, or any frame while the page holds a refused document, is
 * foreign.
 */
bool askedByApplication(const QUrl &origin, const QUrl &document, bool documentAllowed);

} // namespace Kavri

#endif // KAVRI_DOCUMENTRULE_H
