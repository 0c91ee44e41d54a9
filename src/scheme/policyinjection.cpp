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

// The end of the start tag that starts at at, past its '>', as the HTML
// tokenizer reads it: a quote opens an attribute value only right after
// '=' (spaces allowed), and anywhere else is a character of a name, so a
// stray quote does not swallow the rest of the document. html.size() when
// it never closes.
int tagEnd(const QByteArray &html, int at)
{
    enum { Name, BeforeValue, Value, Quoted } state = Name;
    char quote = 0;
    for (int i = at + 1; i < html.size(); ++i) {
        const char c = html[i];
        switch (state) {
        case Quoted:
            if (c == quote)
                state = Name;
            break;
        case BeforeValue:
            if (c == '"' || c == '\'') {
                quote = c;
                state = Quoted;
            } else if (c == '>') {
                return i + 1;
            } else if (!isSpace(c)) {
                state = Value;
            }
            break;
        case Value:
            if (c == '>')
                return i + 1;
            if (isSpace(c))
                state = Name;
            break;
        case Name:
            if (c == '>')
                return i + 1;
            if (c == '=')
                state = BeforeValue;
            break;
        }
    }
    return html.size();
}

// The end of a declaration (<!DOCTYPE ...>) or a processing instruction
// (<?xml ...?>, a bogus comment to HTML): the first '>', quotes or not.
int declarationEnd(const QByteArray &html, int at)
{
    const int close = html.indexOf('>', at);
    return close < 0 ? html.size() : close + 1;
}

// The end of a comment that starts at at ("<!--"): "-->", or the short
// forms "<!-->" and "<!--->" that the tokenizer also ends it with.
int commentEnd(const QByteArray &html, int at)
{
    if (html.mid(at, 5) == "<!-->")
        return at + 5;
    if (html.mid(at, 6) == "<!--->")
        return at + 6;
    const int close = html.indexOf("-->", at + 4);
    return close < 0 ? html.size() : close + 3;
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
            at = commentEnd(html, at);
        } else if (html.mid(at, 2) == "<!" || html.mid(at, 2) == "<?") {
            at = declarationEnd(html, at);
        } else if (startsTag(html, at, "<html") || startsTag(html, at, "<head")) {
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
