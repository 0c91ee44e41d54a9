// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_DOCUMENTANNOUNCER_H
#define KAVRI_DOCUMENTANNOUNCER_H

#include <QtCore/QString>

class QWebEnginePage;

namespace Kavri {

/*
 * Gives a page the script that announces each of its main-frame documents
 * to the bridge as the document is created, before any script of the page
 * runs: it sends \a announcement to the channel object's sysmsgToQt as the
 * document's first message, so the bridge knows a document even if it
 * never calls, and knows it before anything it sends. Replaces the script a
 * previous call gave the page.
 *
 * The channel answers every call; the script takes that one answer off the
 * transport before the page's own client sees it, and hands everything
 * else on, so a page notices nothing. It keeps nothing a page script could
 * reach: the key inside the announcement stays in the script's closure.
 */
void announceDocuments(QWebEnginePage *page, const QString &announcement);

// The script's source, for a channel object whose sysmsgToQt has \a method.
QString announcementScript(int method, const QString &announcement);

} // namespace Kavri

#endif // KAVRI_DOCUMENTANNOUNCER_H
