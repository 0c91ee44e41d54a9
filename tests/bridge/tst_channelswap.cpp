// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The swapped form of channel texts: an exact involution whatever the text
// holds, and the dispatcher answers it as it answers the plain text.
#include "echomodule.h"
#include "bridge/channelswap.h"
#include "bridge/webeventdispatch.h"

#include "kavritest.h"

namespace {

// One unit at a time, as the definition reads.
QString swappedUnitByUnit(const QString &text)
{
    // The loop writes through references, which detaches this copy, so the caller's text stays as
    // it was.
    QString out = text;
    // The four tests form one else-if chain, so a unit is traded once at most. With separate ifs a
    // quote would become SwappedQuote and then turn straight back into a quote.
    for (QChar &c : out) {
        if (c == QLatin1Char('"'))
            c = QChar(Kavri::SwappedQuote);
        else if (c == QChar(Kavri::SwappedQuote))
            c = QLatin1Char('"');
        else if (c == QLatin1Char('\\'))
            c = QChar(Kavri::SwappedBackslash);
        else if (c == QChar(Kavri::SwappedBackslash))
            c = QLatin1Char('\\');
    }
    return out;
}

const QString A = QString(QChar(Kavri::SwappedQuote));
const QString B = QString(QChar(Kavri::SwappedBackslash));

} // namespace

class TestChannelSwap : public QObject
{
    Q_OBJECT

private slots:
    void swapsEveryUnit_data();
    void swapsEveryUnit();
    void answersLikeThePlainText_data();
    void answersLikeThePlainText();
};

void TestChannelSwap::swapsEveryUnit_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QString();
    QTest::newRow("nothing to swap, longer than a block") << QStringLiteral("plain text, nothing to trade here");
    QTest::newRow("envelope") << QStringLiteral(R"({"data":"say \"hi\" \\ \u00e9","event":"e","module":"m"})");
    QTest::newRow("the swap's own characters") << (A + B + QStringLiteral("\"\\") + B + A);
    // The trailing "!#[]" holds the ASCII neighbours of the quote (0x22) and the backslash (0x5C):
    // 0x21, 0x23, 0x5B and 0x5D. A comparison that is off by one would change them.
    QTest::newRow("neighbours of the private-use pair")
        << (QString(QChar(0xDFFF)) + QChar(0xE002) + QChar(0xE001) + QChar(0xE000) + QChar(0xFFFE) + "!#[]");
    // Each of the four at every place of a block of eight, and in the tail.
    for (const QString &c : {QStringLiteral("\""), QStringLiteral("\\"), A, B}) {
        // Places 0, 7, 8 and 15 are the first and last units of the two full blocks in an 18-unit
        // text; 16 and 17 are its two-unit tail.
        for (int at : {0, 7, 8, 15, 16, 17}) {
            QString text(18, QLatin1Char('x'));
            text[at] = c[0];
            QTest::addRow("U+%04X at %d", unsigned(c[0].unicode()), at) << text;
        }
    }
    QTest::newRow("surrogate pair and a lone half") << QStringLiteral("\"\U0001F600\"") + QChar(0xD800) + "\\";
    // The length is passed because fromUtf16 would otherwise stop at the NUL and drop the
    // backslash behind it.
    QTest::newRow("NUL kept") << QString::fromUtf16(u"\"\0\\", 3);
}

void TestChannelSwap::swapsEveryUnit()
{
    QFETCH(QString, text);
    const QString swapped = Kavri::swapChannelText(text);
    QCOMPARE(swapped, swappedUnitByUnit(text));
    QCOMPARE(Kavri::swapChannelText(swapped), text);
    // A text without the private-use pair leaves nothing for JSON to escape.
    if (!text.contains(A) && !text.contains(B))
        QVERIFY(!swapped.contains(QLatin1Char('"')) && !swapped.contains(QLatin1Char('\\')));
}

void TestChannelSwap::answersLikeThePlainText_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("request") << QStringLiteral(R"({"data":"a \"quoted\" \\ path","event":"x","module":"echo"})");
    QTest::newRow("data holding the private-use pair")
        << (QStringLiteral(R"({"data":")") + A + "\\\"" + B + QStringLiteral(R"(","module":"echo"})"));
    QTest::newRow("unknown module") << QStringLiteral(R"({"module":"nobody"})");
    QTest::newRow("bad JSON") << QStringLiteral(R"({"module":"echo",)");
    QTest::newRow("not an object") << QStringLiteral(R"(["echo"])");
    // The 19 units are the object's 17, the NUL and a lone quote. The quote is swapped with the
    // rest, yet must not reach the parser in either form.
    QTest::newRow("text after a NUL is ignored") << QString::fromUtf16(u"{\"module\":\"echo\"}\0\"", 19);
}

void TestChannelSwap::answersLikeThePlainText()
{
    QFETCH(QString, text);
    WebEventDispatch dispatch(nullptr);
    KavriTest::EchoModule echo;
    dispatch.addEventModule(&echo, Kavri::Ownership::HostOwns);
    // Error answers are compared as well as good ones, so the swapped path must also report bad
    // JSON or an unknown module just as the plain path does.
    QCOMPARE(dispatch.msgToQtSwapped(Kavri::swapChannelText(text)), dispatch.msgToQt(text));
}

KAVRI_TEST_MAIN(TestChannelSwap)
#include "tst_channelswap.moc"
