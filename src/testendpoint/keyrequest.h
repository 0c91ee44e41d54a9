// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_KEYREQUEST_H
#define KAVRI_KEYREQUEST_H

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/qnamespace.h>

#include <optional>

namespace Kavri::Endpoint {

// One key as Qt delivers it to a widget.
struct KeyStroke
{
    bool press = true;
    int key = 0;  // a Qt::Key
    Qt::KeyboardModifiers modifiers;
    QString text;
    quint32 nativeScanCode = 0;  // the XKB keycode of the DOM code, 0 when it has none
    bool autoRepeat = false;
};

// A line on the test input: a key for the page that carries the mark `page`.
struct KeyRequest
{
    qint64 id = 0;
    QString page;
    KeyStroke stroke;
};

// What a line asks for, or why it is refused; the id is there whenever
// the line had one, so that the refusal can answer it.
struct ParsedKeyRequest
{
    std::optional<qint64> id;
    std::optional<KeyRequest> request;
    QString error;
};

// The longest line the test input reads: a key needs a few hundred bytes.
constexpr int MaxKeyRequestLine = 4096;
// The longest page mark and key text taken.
constexpr int MaxPageMark = 128;
constexpr int MaxKeyText = 16;

// line: one JSON object without its newline, in the fields of DevTools'
// Input.dispatchKeyEvent: {"id", "page", "type", "key", "code", "text",
// "modifiers", "autoRepeat", "location"}.
ParsedKeyRequest parseKeyRequest(const QByteArray &line);

// The answer to a request, with its newline: {"id":N} when done,
// {"id":N,"error":"..."} (id null when the line had none) when refused.
QByteArray keyReply(std::optional<qint64> id, const QString &error = QString());

} // namespace Kavri::Endpoint

#endif // KAVRI_KEYREQUEST_H
