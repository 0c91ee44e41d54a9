// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_PUSHBATCH_H
#define KAVRI_PUSHBATCH_H

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Kavri {

/*
 * Push texts gathered into one transport message: "[p1,p2,...]", a JSON
 * array of the push envelopes in the order they were sent, or the text
 * itself while it is the only one. Each message on the channel costs the
 * transport, the renderer and the page about the same whatever it holds, so
 * a stream of small pushes moves many at once; the message stays bounded
 * (MaxUnits UTF-16 units), and a push too large to share one goes alone.
 */
class PushBatch
{
public:
    static constexpr int MaxUnits = 32 * 1024;

    // What must leave now, in order, for text to have its place: the batch
    // before it when it does not fit, and text itself when it never fits
    // one. Otherwise text joins the batch, and nothing leaves.
    QStringList add(const QString &text);
    // What was gathered, as one message; the batch is empty after it.
    QString take();

    bool isEmpty() const { return count == 0; }
    int size() const { return count; }

    static bool goesAlone(const QString &text) { return text.size() + 2 > MaxUnits; }

private:
    QString gathered;
    int count = 0;
};

} // namespace Kavri

#endif // KAVRI_PUSHBATCH_H
