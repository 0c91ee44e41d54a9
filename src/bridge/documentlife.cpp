// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bridge/documentlife.h"

#include <QtCore/QRandomGenerator>

namespace Kavri {

// Holds the state of the page's current document and signals its changes. begin() ends the
// document before it, then emits began and accessChanged; judge() and setHeld() emit only when
// their value differs. Contacts go to the watcher, if there is one, before the caller goes on.
DocumentLife::DocumentLife(QObject *parent)
    : QObject(parent)
{
    quint32 bits[4];
    QRandomGenerator::system()->fillRange(bits);
    QString key;
    // Padded to eight hex digits, so that 10 becomes 0000000a and the four parts make 32
    // characters.
    for (quint32 part : bits)
        key += QStringLiteral("%1").arg(part, 8, 16, QLatin1Char('0'));
    announcementText = QStringLiteral("{\"event\":\"kavri-document\",\"key\":\"") + key + QStringLiteral("\"}");
}

void DocumentLife::begin(const QUrl &url, bool isAllowed)
{
    if (document != 0)
        end(false);
    // Ids are not reused: the first begin() ends document 1 and starts document 2.
    document = ++lastDocument;
    committed = url;
    allowed = isAllowed;
    held = false;
    clientSeen = false;
    Q_EMIT began(document);
    Q_EMIT accessChanged();
}

void DocumentLife::end(bool crashed)
{
    // The state is cleared before the signal, so a slot of ended() already sees current() as 0.
    const quint64 gone = document;
    document = 0;
    committed = QUrl();
    allowed = false;
    clientSeen = false;
    if (gone != 0)
        Q_EMIT ended(gone, crashed);
}

void DocumentLife::judge(bool isAllowed)
{
    if (document == 0 || allowed == isAllowed)
        return;
    allowed = isAllowed;
    Q_EMIT accessChanged();
}

void DocumentLife::setHeld(bool isHeld)
{
    if (held == isHeld)
        return;
    held = isHeld;
    Q_EMIT accessChanged();
}

void DocumentLife::setWatcher(std::function<void(Contact)> watch)
{
    watcher = std::move(watch);
    if (!watcher)
        watchingDeliveries = false;
}

void DocumentLife::contact(Contact kind)
{
    if (!watcher || (kind == Contact::Delivery && !watchingDeliveries))
        return;
    // A copy: the watcher may replace itself.
    const auto watch = watcher;
    watch(kind);
}

bool DocumentLife::clientStarted()
{
    if (document == 0 || clientSeen)
        return false;
    // Stays set until the document ends or the next begins, so a repeated start answers false.
    clientSeen = true;
    return true;
}

} // namespace Kavri
