// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "scheme/policyinjection.h"

namespace Kavri {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Whether html has the tag name at position at ("<head", "<html"), not a
// longer name such as "<header".
bool startsTag(const QByteArray &html, int at, const char *name)
{
    const QByteArray tag(name);
    if (html.mid(at, tag.size()).toLower() != tag)
        return false;
    const int after = at + tag.size();
    return after >= html.size() || isSpace(html[after]) || html[after] == '>' || html[after] == '/';
}

// The end of the tag that starts at at, past its '>', skipping quoted
// attribute values; html.size() when it never closes.
int tagEnd(const QByteArray &html, int at)
{
    char quote = 0;
    for (int i = at + 1; i < html.size(); ++i) {
        const char c = html[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return html.size();
}

QByteArray escapedAttribute(const QByteArray &value)
{
    QByteArray escaped;
    escaped.reserve(value.size());
    for (const char c : value) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '"': escaped += "&quot;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

} // namespace

QByteArray withContentSecurityPolicy(const QByteArray &html, const QByteArray &policy)
{
    if (policy.isEmpty())
        return html;
    int at = 0;
    // A byte-order mark stays first.
    if (html.startsWith("\xEF\xBB\xBF"))
        at = 3;
    while (at < html.size()) {
        if (isSpace(html[at])) {
            ++at;
        } else if (html.mid(at, 4) == "<!--") {
            const int close = html.indexOf("-->", at + 4);
            at = close < 0 ? html.size() : close + 3;
        } else if (html.mid(at, 2) == "<!" || startsTag(html, at, "<html") || startsTag(html, at, "<head")) {
            at = tagEnd(html, at);
        } else {
            break;
        }
    }
    const QByteArray meta =
        "<meta http-equiv=\"Content-Security-Policy\" content=\"" + escapedAttribute(policy) + "\">";
    QByteArray result = html;
    result.insert(at, meta);
    return result;
}

} // namespace Kavri
