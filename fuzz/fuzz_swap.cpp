// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The swapped request form with arbitrary UTF-16 (lone surrogates, NULs and
// the private-use pair included): swapping twice gives the text back, each
// unit is traded as defined, and the dispatcher answers the swapped text
// exactly as it answers the text itself.
#include "echomodule.h"

#include "bridge/channelswap.h"
#include "bridge/webeventdispatch.h"

#include <QtCore/QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
}

char16_t traded(char16_t c)
{
    switch (c) {
    case u'"':
        return Kavri::SwappedQuote;
    case Kavri::SwappedQuote:
        return u'"';
    case u'\\':
        return Kavri::SwappedBackslash;
    case Kavri::SwappedBackslash:
        return u'\\';
    default:
        return c;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_swap";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static KavriTest::EchoModule echo;
    static WebEventDispatch *dispatch = [] {
        auto *d = new WebEventDispatch(nullptr);
        d->addEventModule(&echo, Kavri::Ownership::HostOwns);
        return d;
    }();

    // Little-endian UTF-16 units; an odd last byte is dropped.
    QString text(int(size / 2), Qt::Uninitialized);
    for (int i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(data[2 * i] | (data[2 * i + 1] << 8)));

    const QString swapped = Kavri::swapChannelText(text);
    if (swapped.size() != text.size())
        fail("the swapped text has another length");
    bool privateUse = false;
    for (int i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        privateUse = privateUse || c == Kavri::SwappedQuote || c == Kavri::SwappedBackslash;
        if (swapped[i].unicode() != traded(c))
            fail("a unit is not traded as defined");
    }
    if (Kavri::swapChannelText(swapped) != text)
        fail("swapping twice does not give the text back");
    if (!privateUse && (swapped.contains(QLatin1Char('"')) || swapped.contains(QLatin1Char('\\'))))
        fail("a text without the private-use pair keeps a quote or backslash");
    if (dispatch->msgToQtSwapped(swapped) != dispatch->msgToQt(text))
        fail("the swapped text is answered otherwise");
    return 0;
}
