// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The quick reader and writer against the JSON library itself: for every
// text both must give the same value with the same number types, or the same
// error text; for every value the same bytes, or the same error.
#include "jsonidentical.h"
#include "bridge/channelbuffer.h"
#include "bridge/channeltext.h"
#include "bulk/bulkrule.h"
#include "json/jsonreader.h"
#include "json/jsonwriter.h"

#include "kavritest.h"

#include <cfenv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

// QFETCH and addColumn carry values through Qt's meta-type system, which has to know both types
// before the tests below name them as column types.
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(nlohmann::json)

namespace {

using json = nlohmann::json;

// N counts the literal's closing NUL, so N - 1 bytes are kept, including NULs inside the text.
// Building the string from a plain pointer would cut "{} \0garbage" after the space and the row
// would no longer test anything.
template<std::size_t N>
std::string raw(const char (&text)[N])
{
    return std::string(text, N - 1);
}

using KavriTest::identical;

// Turns a call into a string that can be compared: "ok", the library's error id and message, or
// the depth error with its own prefix. Two calls agree only if they both succeed or fail with the
// same words. Exceptions of other types pass through and fail the test.
template<class Call>
QString outcome(Call call)
{
    try {
        call();
        return QStringLiteral("ok");
    } catch (const json::exception &e) {
        return QString::number(e.id) + QLatin1Char(' ') + QString::fromUtf8(e.what());
    } catch (const Kavri::NestingTooDeep &e) {
        return QStringLiteral("too deep: ") + QString::fromUtf8(e.what());
    }
}

// Wraps inner in depth arrays: nested(2, "1") is [[1]], and without inner the innermost array is
// empty.
std::string nested(int depth, const std::string &inner = std::string())
{
    return std::string(std::size_t(depth), '[') + inner + std::string(std::size_t(depth), ']');
}

} // namespace

class TestChannelText : public QObject
{
    Q_OBJECT

private slots:
    void readsLikeTheLibrary_data();
    void readsLikeTheLibrary();
    void readsFloatsInAnyNumberSetting_data();
    void readsFloatsInAnyNumberSetting();
    void nestingLimit_data();
    void nestingLimit();
    void readsChannelTexts();
    void readsChannelTextsLikeToUtf8_data();
    void readsChannelTextsLikeToUtf8();
    void keepsBuffersOnlyWhileBusy();
    void writesPushTexts_data();
    void writesPushTexts();
    void writesLikeTheLibrary_data();
    void writesLikeTheLibrary();
    void writesChannelTexts();
};

// The rows hold only input. What is right for a row is whatever json::parse makes of it when the
// test runs, so a new row needs no expected value, and a row may be valid or broken.
void TestChannelText::readsLikeTheLibrary_data()
{
    QTest::addColumn<std::string>("text");

    // Numbers: the type as much as the value.
    QTest::newRow("zero") << raw("0");
    // The library reads "-0" as a signed integer zero but "0" as an unsigned one, and "-0.0" as a
    // float that keeps its sign. Comparing values alone would not tell these apart.
    QTest::newRow("minus zero integer") << raw("-0");
    QTest::newRow("minus zero float") << raw("-0.0");
    QTest::newRow("unsigned max") << raw("18446744073709551615");
    // One more than 2^64 - 1 fits no integer type, so the library gives a double instead of
    // wrapping or failing.
    QTest::newRow("unsigned max + 1") << raw("18446744073709551616");
    QTest::newRow("many digits") << raw("123456789012345678901234567890");
    QTest::newRow("int64 min") << raw("-9223372036854775808");
    // The smallest int64 is still an integer in the row above; one less becomes a double. The next
    // row goes the other way: 9223372036854775808 is too big for int64 but fits uint64.
    QTest::newRow("int64 min - 1") << raw("-9223372036854775809");
    QTest::newRow("int64 max + 1") << raw("9223372036854775808");
    QTest::newRow("19 nines") << raw("9999999999999999999");
    // With 20 digits the count does not settle the type: 12345678901234567890 is below 2^64 and
    // stays unsigned, the same digits with a minus are below the int64 range and become a double,
    // and 20 nines overflow both.
    QTest::newRow("20 digits that fit") << raw("[12345678901234567890,-12345678901234567890]");
    QTest::newRow("20 nines") << raw("99999999999999999999");
    QTest::newRow("small exponent") << raw("1.5e-7");
    QTest::newRow("tenth") << raw("0.1");
    QTest::newRow("exponent forms") << raw("[1E+2,1e2,1e-2,0e0,-0E-0]");
    QTest::newRow("denormal") << raw("4.9e-324");
    QTest::newRow("underflow") << raw("1e-400");
    // Overflow is an error in the library, while the underflow in the row above is accepted and
    // reads as zero.
    QTest::newRow("overflow") << raw("1e400");
    QTest::newRow("negative overflow") << raw("[-1e400]");
    QTest::newRow("long fraction") << raw("0.30000000000000004441");
    QTest::newRow("longer than a number buffer")
        << raw("0.1000000000000000055511151231257827021181583404541015625000000000001");
    // 1.7976931348623158e308 lies above the largest double but rounds down to it, so it is
    // accepted. In the next row the last digit is 9, which rounds past the range and is an
    // overflow. 2.2250738585072011e-308 falls just below the smallest normal double.
    QTest::newRow("largest doubles") << raw("[1.7976931348623157e308,1.7976931348623158e308,2.2250738585072011e-308]");
    QTest::newRow("just above the largest") << raw("1.7976931348623159e308");
    QTest::newRow("leading zero") << raw("[01]");
    QTest::newRow("bare point") << raw("1.");
    QTest::newRow("point first") << raw(".5");
    QTest::newRow("empty exponent") << raw("1e");
    QTest::newRow("signed empty exponent") << raw("1e+");
    QTest::newRow("lone minus") << raw("-");
    QTest::newRow("plus sign") << raw("+1");
    QTest::newRow("minus letter") << raw("-a");

    // Strings and escapes.
    QTest::newRow("simple escapes") << raw(R"("\"\\\/\b\f\n\r\t")");
    QTest::newRow("unicode escapes") << raw(R"(["\u00e9","\u00E9","\u20AC","\u0000","\u001f"])");
    QTest::newRow("surrogate pair") << raw(R"("\ud83d\ude00\uD834\uDD1E")");
    // A high surrogate escape is valid only when a low one follows at once. This row and the next
    // four break the pair in different ways: nothing after it, a letter, another escape, a second
    // high half, and a low half on its own.
    QTest::newRow("lone high surrogate") << raw(R"("\ud83d")");
    QTest::newRow("high surrogate then letter") << raw(R"("\ud83dx")");
    QTest::newRow("high surrogate then escape") << raw(R"("\ud83d\n")");
    QTest::newRow("high then high") << raw(R"("\ud83d\ud83d")");
    QTest::newRow("lone low surrogate") << raw(R"("\ude00")");
    QTest::newRow("short unicode escape") << raw(R"("\u12")");
    QTest::newRow("bad hex digit") << raw(R"("\u12g4")");
    QTest::newRow("unknown escape") << raw(R"("\x41")");
    QTest::newRow("escape at end") << raw("\"\\");
    QTest::newRow("unterminated") << raw("\"abc");
    // The literal is split because "\x01b" would be read as one hex escape that swallows the b.
    QTest::newRow("control character") << raw("\"a\x01" "b\"");
    QTest::newRow("raw tab") << raw("\"a\tb\"");
    QTest::newRow("delete is plain") << raw("\"\x7f\"");
    QTest::newRow("raw multibyte") << raw("\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf\"");
    QTest::newRow("NUL byte in string") << raw("\"a\0b\"");

    // Invalid UTF-8 at the edges of each range.
    QTest::newRow("overlong two bytes") << raw("\"\xc1\xbf\"");
    // These bytes would decode to U+07FF, which fits in two bytes, so the three-byte form is
    // refused. The rows below do the same at other limits: ED A0 80 is U+D800, ED 9F BF is the
    // valid U+D7FF, F0 8F BF BF is U+FFFF, and F4 90 80 80 is U+110000.
    QTest::newRow("overlong three bytes") << raw("\"\xe0\x9f\xbf\"");
    QTest::newRow("surrogate encoded") << raw("\"\xed\xa0\x80\"");
    QTest::newRow("last before surrogates") << raw("\"\xed\x9f\xbf\"");
    QTest::newRow("overlong four bytes") << raw("\"\xf0\x8f\xbf\xbf\"");
    QTest::newRow("above U+10FFFF") << raw("\"\xf4\x90\x80\x80\"");
    QTest::newRow("F5 lead") << raw("\"\xf5\x80\x80\x80\"");
    QTest::newRow("stray continuation") << raw("\"\x80\"");
    QTest::newRow("truncated before quote") << raw("\"\xe2\x82\"");
    QTest::newRow("truncated at end") << raw("\"\xf0\x9f\x98");
    QTest::newRow("invalid in key") << raw("{\"k\xff\":1}");
    QTest::newRow("invalid outside string") << raw("\xc3\xa9");

    // Structure.
    QTest::newRow("empty text") << raw("");
    QTest::newRow("only whitespace") << raw(" \t\r\n");
    QTest::newRow("whitespace around") << raw(" \t\r\n{ \"a\" : [ 1 , true , null ] }\r\n ");
    QTest::newRow("form feed is no whitespace") << raw("\f1");
    // Both keys come twice and change type: a ends as [2] and b as 3, with nothing left of the
    // earlier object.
    QTest::newRow("later duplicate wins") << raw(R"({"a":1,"b":{"c":true},"a":[2],"b":3})");
    // The library's objects are sorted by key. Here b arrives after c, a comes again after d, and
    // the inner object starts with z, so a reader that only appends would get the order or the
    // duplicate wrong.
    QTest::newRow("keys in and out of order") << raw(R"({"a":1,"c":2,"b":3,"d":4,"a":5,"e":{"z":0,"y":1}})");
    QTest::newRow("arrays within arrays") << raw("[[1,2],[3,[4,[],5,[[6]]],7],8,[],[[[9,10]]]]");
    QTest::newRow("trailing value") << raw("{} {}");
    QTest::newRow("trailing comma in array") << raw("[1,]");
    QTest::newRow("trailing comma in object") << raw(R"({"a":1,})");
    QTest::newRow("missing colon") << raw(R"({"a" 1})");
    QTest::newRow("missing comma") << raw("[1 2]");
    QTest::newRow("unquoted key") << raw("{a:1}");
    QTest::newRow("unclosed array") << raw("[1");
    QTest::newRow("comment before") << raw("/* c */ 1");
    QTest::newRow("comment after") << raw("1 // c");
    // The library's lexer takes a NUL outside a string as the end of input. After a complete value
    // that is fine; in the next two rows it comes too early and is an error.
    QTest::newRow("NUL ends the text") << raw("{} \0garbage");
    QTest::newRow("NUL before the value") << raw("\0{}");
    QTest::newRow("NUL inside array") << raw("[1\0]");
    QTest::newRow("literals") << raw("[true,false,null]");
    QTest::newRow("cut literal") << raw("tru");
    QTest::newRow("longer literal") << raw("nulll");

    // The byte order mark, only as the very first bytes.
    QTest::newRow("BOM") << raw("\xef\xbb\xbf{\"a\":1}");
    QTest::newRow("BOM alone") << raw("\xef\xbb\xbf");
    QTest::newRow("cut BOM") << raw("\xef\xbb{}");
    QTest::newRow("BOM after space") << raw(" \xef\xbb\xbf{}");
    QTest::newRow("two BOMs") << raw("\xef\xbb\xbf\xef\xbb\xbf{}");

    // The quick scan takes strings eight bytes at a time: put each kind of
    // special byte at every offset within a word.
    const std::pair<const char *, std::string> specials[] = {
        {"quote", "\\\""}, {"escape", "\\n"}, {"control", "\x1f"}, {"two-byte", "\xc3\xa9"},
        {"four-byte", "\xf0\x9f\x98\x80"}, {"invalid", "\xff"}, {"surrogate", "\xed\xa0\x80"},
    };
    for (const auto &special : specials) {
        // Offsets 0 to 16 put the special at each place in two whole words and at the start of a
        // third. The nine letters after it make the scan pick up again for longer than one word.
        for (int offset = 0; offset < 17; ++offset) {
            const std::string text = '"' + std::string(std::size_t(offset), 'a') + special.second + "bcdefghij\"";
            QTest::newRow(qPrintable(QStringLiteral("%1 at %2").arg(QLatin1String(special.first)).arg(offset)))
                << text;
        }
    }
}

void TestChannelText::readsLikeTheLibrary()
{
    QFETCH(std::string, text);
    // The end comes from the size, not from a search for the terminator, because some rows hold
    // NUL bytes.
    const char *begin = text.data();
    const char *end = begin + text.size();

    json expected;
    // The arguments after end mean no callback, errors thrown, and comments not skipped, so the
    // rows with comments expect an error.
    const QString expectedOutcome = outcome([&] { expected = json::parse(begin, end, nullptr, true, false); });
    json got;
    QCOMPARE(outcome([&] { got = Kavri::readJson(begin, end); }), expectedOutcome);
    // A refused text has no value to compare, and nothing is asked of the quick reader for it.
    // Past this point the text is one the library accepts.
    if (expectedOutcome != QLatin1String("ok"))
        return;
    QVERIFY2(identical(got, expected), got.dump().c_str());
    // The quick path read it, not the fallback.
    json quick;
    // readJson would give the right value even if it always fell back, so the checks above cannot
    // notice a quick reader that gives up. This one requires it to accept what the library
    // accepts.
    QVERIFY(Kavri::readJsonFast(begin, end, quick));
    QVERIFY(identical(quick, expected));
}

void TestChannelText::readsFloatsInAnyNumberSetting_data()
{
    QTest::addColumn<int>("rounding");
    QTest::addColumn<QByteArray>("locale");

    QTest::newRow("rounding upward") << FE_UPWARD << QByteArray();
    QTest::newRow("rounding toward zero") << FE_TOWARDZERO << QByteArray();
    // Qt applications take LC_NUMERIC from the environment.
    for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
        // The name setlocale returns may be overwritten by the next call, so it is copied before
        // the locale is tried. An unknown name returns null and changes nothing.
        const char *before = std::setlocale(LC_NUMERIC, nullptr);
        const std::string saved = before ? before : "C";
        if (std::setlocale(LC_NUMERIC, name)) {
            // The trial is undone at once; the row carries only the name, and the test sets the
            // locale again itself. One installed locale with a decimal comma is enough, and with
            // none installed there is no such row.
            std::setlocale(LC_NUMERIC, saved.c_str());
            QTest::newRow("decimal comma") << FE_TONEAREST << QByteArray(name);
            break;
        }
    }
}

// Floating-point text is read by the C library in the library's lexer, under
// the process's rounding mode and locale; the quick reader must follow both.
void TestChannelText::readsFloatsInAnyNumberSetting()
{
    QFETCH(int, rounding);
    QFETCH(QByteArray, locale);
    // Values such as 0.1 and 1e23 have no exact double, so the rounding mode shows in their last
    // bit.
    const std::string text = "[0.1,0.3,2.5e-5,1e23,-7.0000000000000001e-3,123456.789e-3,4.9e-324]";

    const char *before = std::setlocale(LC_NUMERIC, nullptr);
    const std::string savedLocale = before ? before : "C";
    const int savedRounding = std::fegetround();
    if (!locale.isEmpty())
        QVERIFY(std::setlocale(LC_NUMERIC, locale.constData()));
    QCOMPARE(std::fesetround(rounding), 0);
    // Both readers must run between the change of settings and the reset, so that they see the
    // same locale and rounding mode.
    const json expected = json::parse(text);
    const json got = Kavri::readJson(text.data(), text.data() + text.size());
    // The settings belong to the process and are put back before the comparison: a failing
    // QVERIFY2 returns at once and would leave them changed for later tests.
    std::fesetround(savedRounding);
    std::setlocale(LC_NUMERIC, savedLocale.c_str());

    QVERIFY2(identical(got, expected), (got.dump() + " / " + expected.dump()).c_str());
}

void TestChannelText::nestingLimit_data()
{
    QTest::addColumn<std::string>("text");
    QTest::addColumn<bool>("tooDeep");

    QTest::newRow("512 arrays") << nested(512) << false;
    QTest::newRow("513 arrays") << nested(513) << true;
    std::string objects;
    // 511 objects around one array make exactly 512 levels, which is still allowed. The "513
    // mixed" row wraps one more object around the same text.
    for (int i = 0; i < 511; ++i)
        objects += "{\"k\":";
    objects += "[1]" + std::string(511, '}');
    QTest::newRow("512 mixed") << objects << false;
    QTest::newRow("513 mixed") << "{\"k\":" + objects + "}" << true;
    // The guard counts open levels, not levels seen.
    QTest::newRow("siblings") << "[" + nested(511) + "," + nested(511) + "]" << false;
    // Whatever the parser meets first decides.
    QTest::newRow("error before level 513") << "[" + std::string(511, '[') + "x" + std::string(600, '[') << false;
    // The 513th bracket is refused before the x is reached, so the answer is the depth error and
    // not a syntax error.
    QTest::newRow("error after level 513") << std::string(513, '[') + "x" << true;
}

void TestChannelText::nestingLimit()
{
    QFETCH(std::string, text);
    QFETCH(bool, tooDeep);
    const char *begin = text.data();
    const char *end = begin + text.size();

    const QString reference = outcome([&] { Kavri::readJsonReference(begin, end); });
    QCOMPARE(outcome([&] { Kavri::readJson(begin, end); }), reference);
    // A row marked false may still fail, with an ordinary parse error. The flag only says whether
    // depth was the reason.
    QCOMPARE(reference.startsWith(QLatin1String("too deep: nesting deeper than 512 levels")), tooDeep);
    if (reference == QLatin1String("ok")) {
        json quick;
        QVERIFY(Kavri::readJsonFast(begin, end, quick));
        QVERIFY(identical(quick, json::parse(text)));
    }
}

void TestChannelText::readsChannelTexts()
{
    // U+0000 ends the text; the page's byte order mark arrives as U+FEFF.
    const QString cut = QStringLiteral("{\"a\":1}") + QChar(0) + QStringLiteral("garbage");
    // The 1u matters: the library reads a positive integer as unsigned, and a signed 1 would have
    // another number type.
    QVERIFY(identical(Kavri::readChannelText(cut), json{{"a", 1u}}));
    const QString bom = QChar(0xFEFF) + QStringLiteral("[\"\u00e9\"]");
    QVERIFY(identical(Kavri::readChannelText(bom), json::array({"\xc3\xa9"})));
    // With the NUL first nothing is left to parse, which is an error like that of an empty text.
    QVERIFY_THROWS_EXCEPTION(json::parse_error, Kavri::readChannelText(QChar(0) + QStringLiteral("{}")));
}

void TestChannelText::readsChannelTextsLikeToUtf8_data()
{
    QTest::addColumn<QString>("text");

    const QString ascii = QStringLiteral("{\"module\":\"demo\",\"data\":\"abcdefghijklmnopqrstuvwxyz\"}");
    QTest::newRow("ascii") << ascii;
    // The ASCII run is taken eight units at a time: cut it at every offset.
    for (int at : {0, 1, 7, 8, 9, 15, 16, 17, 30})
        QTest::newRow(qPrintable(QStringLiteral("NUL at %1").arg(at))) << QString(ascii).insert(at, QChar(0));
    // Adding 20 keeps the character inside a string, so these rows stay valid JSON: index 20 falls
    // in the key "data", and 27, 28, 29 and 36 fall among the letters, which begin at index 25.
    for (int at : {0, 7, 8, 9, 16})
        QTest::newRow(qPrintable(QStringLiteral("two-byte at %1").arg(at)))
            << QString(ascii).insert(at + 20, QChar(0xE9));
    QTest::newRow("three-byte") << QStringLiteral("[\"\u20ac\u20ac x \uffff\"]");
    QTest::newRow("surrogate pair") << QStringLiteral("[\"") + QChar(0xD83D) + QChar(0xDE00) + QStringLiteral("\"]");
    QTest::newRow("NUL after non-ASCII") << QStringLiteral("[\"\u00e9\"]") + QChar(0) + QStringLiteral("x");
    // Qt's own conversion decides what becomes of these.
    QTest::newRow("lone high surrogate") << QStringLiteral("[\"a") + QChar(0xD83D) + QStringLiteral("b\"]");
    QTest::newRow("high surrogate at the end") << QStringLiteral("[\"a\"]") + QChar(0xD83D);
    QTest::newRow("lone low surrogate") << QStringLiteral("[\"") + QChar(0xDE00) + QStringLiteral("\"]");
    QTest::newRow("swapped pair") << QStringLiteral("[\"") + QChar(0xDE00) + QChar(0xD83D) + QStringLiteral("\"]");
    QTest::newRow("empty") << QString();
}

// readChannelText converts into a kept buffer; the value or error must be
// that of the text's toUtf8() up to its first NUL, as the library reads it.
void TestChannelText::readsChannelTextsLikeToUtf8()
{
    QFETCH(QString, text);
    const QByteArray utf8 = text.toUtf8();
    const char *begin = utf8.constData();
    json expected;
    // strlen finds the first NUL, or the terminator a QByteArray keeps behind its data, so an
    // empty text has length zero. The library's messages tell where an error is, so the quick path
    // must count positions in UTF-8 bytes too.
    const QString expectedOutcome = outcome([&] { expected = json::parse(begin, begin + std::strlen(begin)); });
    json got;
    QCOMPARE(outcome([&] { got = Kavri::readChannelText(text); }), expectedOutcome);
    // The replace handler keeps dump from throwing on bad UTF-8 while the failure message is
    // built.
    QVERIFY2(identical(got, expected), got.dump(-1, ' ', false, json::error_handler_t::replace).c_str());
}

void TestChannelText::keepsBuffersOnlyWhileBusy()
{
    using Kavri::ChannelBuffer;
    // Twice the limit, so that writing this text has to push the buffer past what may be kept
    // while idle.
    const std::string big(2 * ChannelBuffer::KeptBytes, 'x');
    const QString text = Kavri::writeChannelText(json{{"data", big}});
    // The 11 extra units are the nine of {"data":" and the two of "} around the x's, which need no
    // escaping.
    QCOMPARE(text.size(), int(big.size()) + 11);
    QVERIFY(ChannelBuffer::keptBytes() > ChannelBuffer::KeptBytes);
    // Used again: the same buffer, and the same bytes as a fresh one.
    QCOMPARE(Kavri::writeChannelText(json::array({1, "a"})), QStringLiteral("[1,\"a\"]"));
    QVERIFY(identical(Kavri::readChannelText(text), json{{"data", big}}));
    {
        // A nested use must not write over the outer one.
        ChannelBuffer outer;
        ChannelBuffer inner;
        // Both are alive here, so sharing one string would let the inner use destroy what the
        // outer caller is still building.
        QVERIFY(&outer.bytes() != &inner.bytes());
    }
    // Idle: the large buffer goes back.
    QTRY_VERIFY_WITH_TIMEOUT(ChannelBuffer::keptBytes() <= ChannelBuffer::KeptBytes, 5 * ChannelBuffer::IdleMs);
    // Writing must still work after the large buffer has been given back.
    QCOMPARE(Kavri::writeChannelText(json{{"data", "small"}}), QStringLiteral("{\"data\":\"small\"}"));
}

void TestChannelText::writesPushTexts_data()
{
    QTest::addColumn<std::string>("event");
    QTest::addColumn<bool>("hasData");
    QTest::addColumn<json>("data");
    QTest::addColumn<std::string>("module");

    QTest::newRow("no data") << std::string("tick") << false << json() << std::string("demo");
    // Null data differs from no data: here "data":null has to appear in the text, while the row
    // above leaves the key out.
    QTest::newRow("null data") << std::string("tick") << true << json() << std::string("demo");
    QTest::newRow("nested data") << std::string("tick") << true
                                 << json::parse(R"({"z":[1,2.5,{"b":null,"a":"\u00e9"}],"a":true})")
                                 << std::string("demo");
    QTest::newRow("escapes in names") << raw("t\"i\nck") << true << json("x") << raw("de\\mo\x01");
    QTest::newRow("broadcast") << std::string("") << true << json(5) << std::string("*");
    // The library's own error, with the byte index in the first bad string.
    QTest::newRow("invalid data") << std::string("tick") << true << json::array({"ok", raw("a\xff")})
                                  << std::string("demo");
    QTest::newRow("invalid event") << raw("ti\xc3") << true << json("x") << std::string("demo");
    // The envelope's keys are written in sorted order, data before event, so the error must name
    // the 0xFF at index 2 of the data and not the 0xFE at index 0 of the event. Checking the event
    // first would report the wrong one.
    QTest::newRow("invalid event and data") << raw("\xfe") << true << json(raw("ab\xff")) << std::string("demo");
    QTest::newRow("invalid module") << std::string("tick") << false << json() << raw("\xe2\x82");
    // Large: kept as UTF-8 until it leaves, the same text once it is a QString.
    std::string large;
    // One round adds nine bytes: 1 for the a, 2 and 4 for the next two characters, and 1 each for
    // the quote and the backslash. Those last two are doubled by escaping, so the written text is
    // longer still and surely over the threshold.
    while (large.size() < Kavri::BulkThresholdBytes)
        large += "a\xc3\xa9\xf0\x9f\x98\x80\"\\";
    QTest::newRow("large, two- and four-byte characters") << std::string("tick") << true << json(large)
                                                           << std::string("demo");
    QTest::newRow("large, invalid at its end") << std::string("tick") << true << json(large + "\xff")
                                               << std::string("demo");
}

// A push is written from its parts; it must be the envelope's text to the byte.
void TestChannelText::writesPushTexts()
{
    QFETCH(std::string, event);
    QFETCH(bool, hasData);
    QFETCH(json, data);
    QFETCH(std::string, module);

    // The reference is built as a whole object and written by writeChannelText. The data key is
    // added only when the row has data, to match the null pointer passed to writePushText below.
    json envelope = {{"event", event}, {"module", module}};
    if (hasData)
        envelope["data"] = data;
    QString expected;
    const QString expectedOutcome = outcome([&] { expected = Kavri::writeChannelText(envelope); });
    QString got;
    QCOMPARE(outcome([&] { got = Kavri::writePushText(event, hasData ? &data : nullptr, module).toString(); }),
             expectedOutcome);
    // On an error neither assignment took place, so two empty strings are compared here; the
    // messages were checked above.
    QCOMPARE(got, expected);
}

void TestChannelText::writesLikeTheLibrary_data()
{
    QTest::addColumn<json>("value");

    std::string controls;
    for (int c = 0; c < 0x20; ++c)
        controls += char(c);
    QTest::newRow("every control character") << json(controls);
    QTest::newRow("quote, backslash, slash, delete") << json(raw("\"\\/\x7f"));
    QTest::newRow("raw multibyte") << json(raw("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf"));
    QTest::newRow("empty string") << json("");
    // Sorted by bytes the keys come out as "", "B", "a", "a\n" and then the two-byte one.
    // Comparing bytes as signed numbers would put 0xC3 first.
    QTest::newRow("keys sorted by bytes")
        << json{{"\xc3\xa9", 1}, {"a", 2}, {"B", 3}, {"", 4}, {"a\n", json::object()}};
    QTest::newRow("empty containers") << json{{"a", json::array()}, {"o", json::object()}};
    QTest::newRow("nested") << json::parse(R"({"data":[1,[2,[3,{"x":null}]],true,false,"s"],"event":"e"})");

    // The smallest int64 has no positive counterpart, so its digits cannot be had by negating it
    // in the same type. The largest uint64 would turn into -1 if it were written as signed.
    QTest::newRow("integers") << json::array({0, -1, std::numeric_limits<std::int64_t>::min(),
                                              std::numeric_limits<std::int64_t>::max(),
                                              std::numeric_limits<std::uint64_t>::max()});
    // The form counts as well as the value: 1.0 must keep its ".0", -0.0 its sign, and 1e300 is
    // written as 1e+300.
    QTest::newRow("floats") << json::array({0.1, -0.0, 0.0, 1.0, 1e300, -1.5e-7, 5e-324, 1e21, 1e22,
                                            123456789.0, 0.30000000000000004,
                                            std::numeric_limits<double>::max()});
    // JSON has no form for these, and the library writes null for them without an error.
    QTest::newRow("non-finite floats") << json::array({std::nan(""), HUGE_VAL, -HUGE_VAL});

    // Invalid UTF-8: the library's exact message and byte index.
    QTest::newRow("invalid first byte") << json(raw("\xff" "abc"));
    // The index counts bytes of the source string, not of the output: the bad 0xC0 is at index 2,
    // although the newline before it has already been written as two characters.
    QTest::newRow("invalid after escape") << json(raw("a\n\xc0\x80"));
    QTest::newRow("surrogate encoded") << json(raw("ab\xed\xa0\x80"));
    QTest::newRow("above U+10FFFF") << json(raw("\xf4\x90\x80\x80"));
    QTest::newRow("truncated at end") << json(raw("abc\xe2\x82"));
    QTest::newRow("invalid key") << json{{raw("k\xfe"), 1}};
    QTest::newRow("invalid after valid strings") << json::array({"ok", json{{"a", "\xc3\xa9"}}, json{{"b", raw("\xc3")}}});

    const std::pair<const char *, std::string> specials[] = {
        {"quote", "\""}, {"newline", "\n"}, {"control", "\x01"}, {"two-byte", "\xc3\xa9"},
        {"four-byte", "\xf0\x9f\x98\x80"}, {"invalid", "\xff"}, {"truncated", "\xe2\x82"},
    };
    // In these rows letters follow the special, so "truncated" is not cut off by the end of the
    // string: the b after E2 82 is the byte that is refused.
    for (const auto &special : specials) {
        for (int offset = 0; offset < 17; ++offset) {
            const std::string text = std::string(std::size_t(offset), 'a') + special.second + "bcdefghij";
            QTest::newRow(qPrintable(QStringLiteral("%1 at %2").arg(QLatin1String(special.first)).arg(offset)))
                << json(text);
        }
    }
}

void TestChannelText::writesLikeTheLibrary()
{
    QFETCH(json, value);

    std::string expected;
    // The arguments ask for compact text, leave non-ASCII characters as they are and throw on
    // invalid UTF-8, which is the behaviour writeJson has to match.
    const QString expectedOutcome
        = outcome([&] { expected = value.dump(-1, ' ', false, json::error_handler_t::strict); });
    std::string got;
    QCOMPARE(outcome([&] { got = Kavri::writeJson(value); }), expectedOutcome);
    QCOMPARE(got, expected);
    std::string quick;
    // The quick writer answers with a bool: true for a value the library writes, false for one it
    // refuses. Its output is compared only when it is true.
    QCOMPARE(Kavri::writeJsonFast(value, quick), expectedOutcome == QLatin1String("ok"));
    if (expectedOutcome == QLatin1String("ok"))
        QCOMPARE(quick, expected);
}

void TestChannelText::writesChannelTexts()
{
    // The keys are given out of order on purpose; the object sorts them, so the text starts with
    // data.
    const json envelope = {{"module", "demo"}, {"event", "tick"}, {"data", "caf\xc3\xa9\n"}};
    QCOMPARE(Kavri::writeChannelText(envelope),
             QString::fromUtf8("{\"data\":\"caf\xc3\xa9\\n\",\"event\":\"tick\",\"module\":\"demo\"}"));
    try {
        Kavri::writeChannelText(json{{"data", raw("ok\xff")}});
        QFAIL("invalid UTF-8 was written");
    } catch (const json::type_error &e) {
        // The id and the words are spelled out here, where the tests above compare them only with
        // the library's own. The bad byte follows "ok", hence index 2.
        QCOMPARE(e.id, 316);
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("[json.exception.type_error.316] invalid UTF-8 byte at index 2: 0xFF"));
    }
}

KAVRI_TEST_MAIN(TestChannelText)

#include "tst_channeltext.moc"
