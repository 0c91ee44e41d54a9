// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_RESOURCERULE_H
#define KAVRI_RESOURCERULE_H

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>

namespace Kavri {

// One request of the page, as the web engine describes it.
struct ResourceRequest
{
    QUrl url;
    // A navigation of the main frame, rather than a script, image, frame...
    bool mainFrame = false;
    // A navigation of a frame inside the page.
    bool subFrame = false;
    // Back, forward or reload: an entry the page had already.
    bool historyOrReload = false;
    // A main-frame navigation to this URL was blocked before: the engine
    // keeps the blocked URL as the entry of its error page.
    bool blockedBefore = false;
    // The origin of the document that made the request; empty for the
    // host's own loads.
    QUrl initiator;
    // The main frame's document (for a main-frame navigation, the one it
    // leaves).
    QUrl firstParty;
};

// Schemes whose files are the application's own: qrc: and the application's
// scheme kavri:.
bool isApplicationScheme(const QString &scheme);

/*
 * Whether a request goes ahead, given which documents the bridge answers
 * (\a allows). A request comes from the application when its initiator is
 * the origin of the main frame's document and the bridge answers that
 * document. Only such requests fetch files of the application's schemes
 * (scripts, images, frames), and only they navigate the main frame into
 * the application (its schemes, or a document the bridge would answer):
 * a foreign document cannot come back to it with a query of its own.
 * History steps, reloads and the host's own loads go ahead, except a step
 * or reload to a URL that was blocked before.
 */
bool allowRequest(const ResourceRequest &request, const std::function<bool(const QUrl &)> &allows);

/*
 * Whether a URL may load as a document (of the main frame or of a frame):
 * the app scheme (kavri:) gives its Content-Security-Policy to HTML only,
 * and no engine lets its handler send it as a header, so a file of another
 * type that a browser shows as a document with scripts (XML, XHTML served
 * as XML, SVG) never loads as one. The path is read as the scheme maps
 * it: one whose last segment has no extension is a folder or a route, and
 * one that ends in a slash or a dot segment a folder, both served an
 * index.html and nothing else. Every other scheme's documents may.
 */
bool mayLoadAsDocument(const QUrl &url);

} // namespace Kavri

#endif // KAVRI_RESOURCERULE_H
