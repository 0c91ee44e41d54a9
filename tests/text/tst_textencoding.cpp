// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "text/textencoding.h"

#include <QtCore/QByteArray>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <clocale>
#include <cstring>
#include <iostream>
#include <langinfo.h>
#include <sstream>
#include <string>

// Feeds tables of byte and wide strings through the conversions between local, UTF-8 and wide
// text, and compares both the result and what reaches std::cerr. Each _data method fills the
// columns that the test function of the same name fetches, and rows that hold in both directions
// come from shared helpers. Tests that involve the local encoding switch LC_CTYPE for their own
// scope and skip the row if its locale cannot be set. initTestCase comes first, because it finds
// or builds the Latin-1 locale that rows refer to by tag. This declaration lets std::wstring be
// such a column.
Q_DECLARE_METATYPE(std::wstring)

namespace {

// Literal helpers that keep embedded NULs.
template <std::size_t N>
QByteArray bytes(const char (&text)[N])
{
    // N includes the terminator added to the literal, so "a\0b" has N = 4 and yields three bytes.
    // Without the explicit length the text would end at the first NUL.
    return QByteArray(text, int(N - 1));
}

template <std::size_t N>
std::wstring wide(const wchar_t (&text)[N])
{
    return std::wstring(text, N - 1);
}

// Takes values that a literal cannot express: a surrogate such as 0xD800 is not allowed as a
// universal character name.
std::wstring units(std::initializer_list<wchar_t> list)
{
    return std::wstring(list);
}

// Copies by length, so that text after a NUL still takes part in the comparison.
QByteArray toByteArray(const std::string &text)
{
    return QByteArray(text.data(), int(text.size()));
}

// Readable on failure, and exact for NULs and lone surrogates.
QByteArray show(const std::wstring &text)
{
    QByteArray out;
    // The units 'a' and 0xD800 become "U+0061 U+D800". Four digits are a minimum, so 0x1F600 keeps
    // its five.
    for (wchar_t c : text)
        out += "U+" + QByteArray::number(quint32(c), 16).toUpper().rightJustified(4, '0') + ' ';
    return out.trimmed();
}

// Changes LC_CTYPE for the whole process while the object lives. An empty name counts as not set,
// because setlocale would read it as a request for the environment's locale.
class CtypeLocale
{
public:
    // The old name is copied into a string, since a later setlocale call may overwrite the one it
    // returned.
    explicit CtypeLocale(const QByteArray &name)
        : m_saved(std::setlocale(LC_CTYPE, nullptr))
        , m_set(!name.isEmpty() && std::setlocale(LC_CTYPE, name.constData()))
    {
    }
    // Does no harm after a failed switch, as setlocale then left the locale as it was.
    ~CtypeLocale() { std::setlocale(LC_CTYPE, m_saved.c_str()); }
    bool isSet() const { return m_set; }
    // nl_langinfo answers for the locale in force at the call, so ask while this object's locale
    // is still the current one.
    QByteArray codeset() const { return m_set ? QByteArray(nl_langinfo(CODESET)) : QByteArray(); }

private:
    // Must stay ahead of m_set: members are initialised in this order, and the old name has to be
    // read before the switch.
    const std::string m_saved;
    const bool m_set;
};

// Redirects std::cerr for one scope. m_text is declared first because its buffer is handed over
// while m_saved is initialised, and the destructor gives the old buffer back before m_text goes
// away.
class CerrCapture
{
public:
    CerrCapture() : m_saved(std::cerr.rdbuf(m_text.rdbuf())) {}
    ~CerrCapture() { std::cerr.rdbuf(m_saved); }
    QByteArray text() const { return toByteArray(m_text.str()); }

private:
    std::ostringstream m_text;
    std::streambuf *const m_saved;
};

// Compared with the whole captured text, so a missing line, a repeated one or extra words all
// fail.
const QByteArray badConversion = "bad conversion\n";

// Runs a conversion and hands back its result and what it wrote to std::cerr.
template <typename Convert>
auto capturingCerr(Convert convert, QByteArray &written)
{
    // The redirection ends with this function, also when the conversion throws, so the caller's
    // comparisons run with std::cerr restored.
    CerrCapture capture;
    auto result = convert();
    written = capture.text();
    return result;
}

} // namespace

class TestTextEncoding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void localToWide_data();
    void localToWide();
    void wideToLocal_data();
    void wideToLocal();

    void utf8ToWide_data();
    void utf8ToWide();
    void wideToUtf8_data();
    void wideToUtf8();

    void localToUtf8_data();
    void localToUtf8();
    void utf8ToLocal_data();
    void utf8ToLocal();

private:
    // Rows name their locale by tag; "C" is glibc's, whose encoding is ASCII.
    QByteArray localeFor(const QByteArray &tag) const;
    QByteArray missingReason(const QByteArray &tag) const;
    static bool isLatin1(const QByteArray &name);
    static void addLocalPairs();
    static void addUtf8Pairs();
    static void addLocalUtf8Pairs();

    // Deleted with the test object, so a locale built in it remains available to the last row.
    QTemporaryDir m_localeDir;
    QByteArray m_latin1;
    // Set when no Latin-1 locale could be had. m_latin1 is then empty, which CtypeLocale reports
    // as not set, and the Latin-1 rows are skipped with this text.
    QByteArray m_latin1Missing;
};

// Asks for the encoding in force instead of relying on the name. A locale that cannot be set has
// an empty codeset and so gives false.
bool TestTextEncoding::isLatin1(const QByteArray &name)
{
    const CtypeLocale locale(name);
    return locale.codeset() == "ISO-8859-1";
}

// Tries installed locales first and builds one only if none of them fits. Ending without one is no
// failure: the reason is kept, and the other rows still run.
void TestTextEncoding::initTestCase()
{
    for (const char *name : {"fr_FR.ISO-8859-1", "en_US.ISO-8859-1", "de_DE.ISO-8859-1"}) {
        if (isLatin1(name)) {
            m_latin1 = name;
            return;
        }
    }
    const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
    if (localedef.isEmpty() || !m_localeDir.isValid()) {
        m_latin1Missing = "no ISO-8859-1 locale installed and localedef is not available";
        return;
    }
    // -c: the locale sources raise warnings that do not matter here.
    const QByteArray name = "fr_FR.ISO-8859-1";
    QProcess process;
    // Merged so that readAll below also returns the error output, which goes into the skip
    // message.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(localedef, {QStringLiteral("-c"), QStringLiteral("-i"), QStringLiteral("fr_FR"),
                              QStringLiteral("-f"), QStringLiteral("ISO-8859-1"),
                              m_localeDir.filePath(QString::fromLatin1(name))});
    // The exit status does not decide: the locale counts as built if isLatin1 can load it.
    process.waitForFinished(120000);
    // glibc looks for locales in this directory, so the variable must be set before isLatin1 tries
    // the name again. It stays set on success, because the Latin-1 rows load the locale anew.
    qputenv("LOCPATH", QFile::encodeName(m_localeDir.path()));
    if (isLatin1(name)) {
        m_latin1 = name;
        return;
    }
    // Nothing usable was built, so later lookups go back to the default search path.
    qunsetenv("LOCPATH");
    m_latin1Missing = "localedef could not build fr_FR.ISO-8859-1 (is the locales package installed?): "
        + process.readAll().trimmed();
}

// A tag other than the two aliases is taken as the locale's own name, which is how "C" gets
// through.
QByteArray TestTextEncoding::localeFor(const QByteArray &tag) const
{
    if (tag == "Latin-1")
        return m_latin1;
    if (tag == "UTF-8")
        return "C.UTF-8";
    return tag;
}

QByteArray TestTextEncoding::missingReason(const QByteArray &tag) const
{
    return tag == "Latin-1" ? m_latin1Missing : "locale " + localeFor(tag) + " is not installed";
}

// Sets LC_CTYPE for the rest of the test function and restores it on return.
#define ENTER_LOCALE(tag)                                                                          \
    const CtypeLocale locale(localeFor(tag));                                                      \
    if (!locale.isSet()) {                                                                         \
        const QByteArray reason = missingReason(tag);                                              \
        QSKIP(reason.constData());                                                                 \
    }

// The stream operator fills columns by position, so callers must have added tag, local and wide in
// that order.
void TestTextEncoding::addLocalPairs()
{
    QTest::newRow("C: empty") << QByteArray("C") << QByteArray() << std::wstring();
    QTest::newRow("C: ASCII") << QByteArray("C") << bytes("abc") << wide(L"abc");
    QTest::newRow("UTF-8: e acute") << QByteArray("UTF-8") << bytes("\xc3\xa9") << wide(L"\u00e9");
    QTest::newRow("UTF-8: beyond U+FFFF")
        << QByteArray("UTF-8") << bytes("\xf0\x9f\x98\x80") << wide(L"\U0001F600");
    QTest::newRow("Latin-1: e acute") << QByteArray("Latin-1") << bytes("caf\xe9") << wide(L"caf\u00e9");
    // As a signed char this byte is -1, which is easily taken for an error value; it must come out
    // as U+00FF.
    QTest::newRow("Latin-1: 0xFF is y diaeresis") << QByteArray("Latin-1") << bytes("\xff") << wide(L"\u00ff");
}

void TestTextEncoding::localToWide_data()
{
    QTest::addColumn<QByteArray>("localeTag");
    QTest::addColumn<QByteArray>("local");
    QTest::addColumn<std::wstring>("wide");

    addLocalPairs();
    // Failures: empty, never the part before the bad byte.
    QTest::newRow("C: byte above ASCII") << QByteArray("C") << bytes("ab\xe9") << std::wstring();
    QTest::newRow("UTF-8: 0xFF alone") << QByteArray("UTF-8") << bytes("\xff") << std::wstring();
    // The literal is in two parts because c and d are hex digits and would be read as part of
    // \xff.
    QTest::newRow("UTF-8: 0xFF among text") << QByteArray("UTF-8") << bytes("ab\xff" "cd") << std::wstring();
    // 0xC3 opens a two-byte sequence whose second byte is absent, and the complete "ab" before it
    // is dropped as well.
    QTest::newRow("UTF-8: sequence cut at the end") << QByteArray("UTF-8") << bytes("ab\xc3") << std::wstring();
    // 0xC3 needs a byte from 0x80 to 0xBF next. The NUL is not one, so this is a failure and not
    // an end of text.
    QTest::newRow("UTF-8: sequence split by a NUL") << QByteArray("UTF-8") << bytes("\xc3\0\xa9") << std::wstring();
    // Reading stops at the first NUL: what follows is neither kept nor checked.
    QTest::newRow("C: NUL inside") << QByteArray("C") << bytes("a\0b") << wide(L"a");
    QTest::newRow("C: NUL first") << QByteArray("C") << bytes("\0a") << std::wstring();
    QTest::newRow("UTF-8: multibyte before a NUL")
        << QByteArray("UTF-8") << bytes("caf\xc3\xa9\0\xf0\x9f\x98\x80") << wide(L"caf\u00e9");
    QTest::newRow("Latin-1: NUL inside") << QByteArray("Latin-1") << bytes("\xe9\0\xe9") << wide(L"\u00e9");
    QTest::newRow("UTF-8: bad byte after a NUL") << QByteArray("UTF-8") << bytes("ab\0\xff") << wide(L"ab");
}

// ENTER_LOCALE has to stand in the test function itself, since the QSKIP inside it returns from
// the function around it.
void TestTextEncoding::localToWide()
{
    QFETCH(QByteArray, localeTag);
    QFETCH(QByteArray, local);
    QFETCH(std::wstring, wide);
    ENTER_LOCALE(localeTag);

    QByteArray errors;
    const std::wstring result = capturingCerr([&] { return Kavri::localToWide(local.toStdString()); }, errors);
    QCOMPARE(show(result), show(wide));
    // The local conversions fail silently, so this holds for the failing rows too.
    QCOMPARE(errors, QByteArray());
}

// Failing rows expect the same empty result as the row for empty input, so the result alone does
// not tell the two apart.
void TestTextEncoding::wideToLocal_data()
{
    QTest::addColumn<QByteArray>("localeTag");
    QTest::addColumn<QByteArray>("local");
    QTest::addColumn<std::wstring>("wide");

    addLocalPairs();
    // A character the encoding lacks: empty, never the text without it.
    QTest::newRow("C: e acute") << QByteArray("C") << QByteArray() << wide(L"ab\u00e9");
    // ISO-8859-1 ends at U+00FF and has no byte for U+20AC.
    QTest::newRow("Latin-1: euro sign") << QByteArray("Latin-1") << QByteArray() << wide(L"caf\u00e9 \u20ac");
    // Reading stops at the first NUL: what follows is neither kept nor checked.
    QTest::newRow("C: NUL inside") << QByteArray("C") << bytes("a") << wide(L"a\0b");
    QTest::newRow("Latin-1: euro sign after a NUL") << QByteArray("Latin-1") << bytes("a") << wide(L"a\0\u20ac");
    QTest::newRow("UTF-8: lone surrogate") << QByteArray("UTF-8") << QByteArray() << units({L'a', 0xD800});
}

void TestTextEncoding::wideToLocal()
{
    QFETCH(QByteArray, localeTag);
    QFETCH(QByteArray, local);
    QFETCH(std::wstring, wide);
    ENTER_LOCALE(localeTag);

    QByteArray errors;
    const std::string result = capturingCerr([&] { return Kavri::wideToLocal(wide); }, errors);
    QCOMPARE(toByteArray(result), local);
    QCOMPARE(errors, QByteArray());
}

// Columns are utf8, wide and errors, in that order. The last is empty here because valid text is
// converted without a message.
void TestTextEncoding::addUtf8Pairs()
{
    QTest::newRow("empty") << QByteArray() << std::wstring() << QByteArray();
    QTest::newRow("ASCII") << bytes("abc") << wide(L"abc") << QByteArray();
    QTest::newRow("e acute") << bytes("caf\xc3\xa9") << wide(L"caf\u00e9") << QByteArray();
    QTest::newRow("beyond U+FFFF") << bytes("\xf0\x9f\x98\x80") << wide(L"\U0001F600") << QByteArray();
    // The payload bits add up as 0x100000 + 0xF000 + 0xFC0 + 0x3F = 0x10FFFF.
    QTest::newRow("highest code point") << bytes("\xf4\x8f\xbf\xbf") << wide(L"\U0010FFFF") << QByteArray();
    // The UTF-8 conversions do not stop at a NUL: these five bytes become four wide characters,
    // with the last NUL kept.
    QTest::newRow("NUL inside") << bytes("a\0\xc3\xa9\0") << wide(L"a\0\u00e9\0") << QByteArray();
    QTest::newRow("byte order mark is text") << bytes("\xef\xbb\xbf" "a") << wide(L"\uFEFFa") << QByteArray();
}

void TestTextEncoding::utf8ToWide_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<std::wstring>("wide");
    QTest::addColumn<QByteArray>("errors");

    addUtf8Pairs();
    QTest::newRow("0xFF alone") << bytes("\xff") << std::wstring() << badConversion;
    QTest::newRow("0xFF among text") << bytes("ab\xff" "cd") << std::wstring() << badConversion;
    // Unlike in localToWide, what follows the NUL is checked, so the whole text is refused.
    QTest::newRow("0xFF after a NUL") << bytes("ab\0\xff") << std::wstring() << badConversion;
    QTest::newRow("stray continuation byte") << bytes("a\x80") << std::wstring() << badConversion;
    QTest::newRow("sequence cut at the end") << bytes("ab\xe2\x82") << std::wstring() << badConversion;
    // One more than the highest code point: 0x100000 + 0x10000 = 0x110000.
    QTest::newRow("above U+10FFFF") << bytes("\xf4\x90\x80\x80") << std::wstring() << badConversion;
    // The payload is 0x2F, a slash, which UTF-8 allows only as a single byte.
    QTest::newRow("overlong slash") << bytes("\xc0\xaf") << std::wstring() << badConversion;
    // Decodes to 0xD000 + 0x800 = 0xD800, a surrogate, which UTF-8 may not carry.
    QTest::newRow("encoded surrogate") << bytes("a\xed\xa0\x80") << std::wstring() << badConversion;
}

void TestTextEncoding::utf8ToWide()
{
    QFETCH(QByteArray, utf8);
    QFETCH(std::wstring, wide);
    QFETCH(QByteArray, errors);

    QByteArray written;
    const std::wstring result = capturingCerr([&] { return Kavri::utf8ToWide(utf8.toStdString()); }, written);
    QCOMPARE(show(result), show(wide));
    QCOMPARE(written, errors);
}

void TestTextEncoding::wideToUtf8_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<std::wstring>("wide");
    QTest::addColumn<QByteArray>("errors");

    addUtf8Pairs();
    QTest::newRow("lone surrogate") << QByteArray() << units({L'a', 0xD800, L'b'}) << badConversion;
    // Fits in a 32-bit wchar_t but lies just past the last code point.
    QTest::newRow("above U+10FFFF") << QByteArray() << units({L'a', wchar_t(0x110000)}) << badConversion;
}

void TestTextEncoding::wideToUtf8()
{
    QFETCH(QByteArray, utf8);
    QFETCH(std::wstring, wide);
    QFETCH(QByteArray, errors);

    QByteArray written;
    const std::string result = capturingCerr([&] { return Kavri::wideToUtf8(wide); }, written);
    QCOMPARE(toByteArray(result), utf8);
    QCOMPARE(written, errors);
}

// Columns are tag, local, utf8 and errors, in that order, and the rows hold in both directions.
void TestTextEncoding::addLocalUtf8Pairs()
{
    QTest::newRow("C: empty") << QByteArray("C") << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("UTF-8: beyond U+FFFF")
        << QByteArray("UTF-8") << bytes("\xf0\x9f\x98\x80") << bytes("\xf0\x9f\x98\x80") << QByteArray();
    QTest::newRow("Latin-1: e acute") << QByteArray("Latin-1") << bytes("caf\xe9") << bytes("caf\xc3\xa9")
                                      << QByteArray();
}

void TestTextEncoding::localToUtf8_data()
{
    QTest::addColumn<QByteArray>("localeTag");
    QTest::addColumn<QByteArray>("local");
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QByteArray>("errors");

    addLocalUtf8Pairs();
    QTest::newRow("C: cut at a NUL") << QByteArray("C") << bytes("a\0b") << bytes("a") << QByteArray();
    // U+00FF splits into the bits 11 and 111111, giving 0xC0 + 0x03 = 0xC3 and 0x80 + 0x3F = 0xBF.
    // The byte after the NUL is lost.
    QTest::newRow("Latin-1: 0xFF before a NUL")
        << QByteArray("Latin-1") << bytes("\xff\0\xe9") << bytes("\xc3\xbf") << QByteArray();
    // The local step fails: empty and silent.
    QTest::newRow("C: byte above ASCII") << QByteArray("C") << bytes("caf\xe9") << QByteArray() << QByteArray();
    // utf8ToLocal reports these same bytes; here the local step meets them first, so nothing is
    // written.
    QTest::newRow("UTF-8: 0xFF among text")
        << QByteArray("UTF-8") << bytes("ab\xff" "cd") << QByteArray() << QByteArray();
}

void TestTextEncoding::localToUtf8()
{
    QFETCH(QByteArray, localeTag);
    QFETCH(QByteArray, local);
    QFETCH(QByteArray, utf8);
    QFETCH(QByteArray, errors);
    ENTER_LOCALE(localeTag);

    QByteArray written;
    const std::string result = capturingCerr([&] { return Kavri::localToUtf8(local.toStdString()); }, written);
    QCOMPARE(toByteArray(result), utf8);
    QCOMPARE(written, errors);
}

void TestTextEncoding::utf8ToLocal_data()
{
    QTest::addColumn<QByteArray>("localeTag");
    QTest::addColumn<QByteArray>("local");
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QByteArray>("errors");

    addLocalUtf8Pairs();
    // The wide form keeps the NUL; the local step then stops at it.
    QTest::newRow("C: cut at a NUL") << QByteArray("C") << bytes("a") << bytes("a\0b") << QByteArray();
    QTest::newRow("Latin-1: cut at a NUL")
        << QByteArray("Latin-1") << bytes("\xff") << bytes("\xc3\xbf\0\xc3\xa9") << QByteArray();
    // The UTF-8 step fails in any locale and says so once.
    QTest::newRow("UTF-8: 0xFF among text")
        << QByteArray("UTF-8") << QByteArray() << bytes("ab\xff" "cd") << badConversion;
    // 0xFF is a valid Latin-1 byte, but the input is read as UTF-8 before the locale matters.
    QTest::newRow("Latin-1: 0xFF alone") << QByteArray("Latin-1") << QByteArray() << bytes("\xff") << badConversion;
    // The local step fails: empty and silent.
    QTest::newRow("C: e acute") << QByteArray("C") << QByteArray() << bytes("caf\xc3\xa9") << QByteArray();
    QTest::newRow("Latin-1: euro sign")
        << QByteArray("Latin-1") << QByteArray() << bytes("caf\xc3\xa9 \xe2\x82\xac") << QByteArray();
}

void TestTextEncoding::utf8ToLocal()
{
    QFETCH(QByteArray, localeTag);
    QFETCH(QByteArray, local);
    QFETCH(QByteArray, utf8);
    QFETCH(QByteArray, errors);
    ENTER_LOCALE(localeTag);

    QByteArray written;
    const std::string result = capturingCerr([&] { return Kavri::utf8ToLocal(utf8.toStdString()); }, written);
    QCOMPARE(toByteArray(result), local);
    QCOMPARE(written, errors);
}

// QProcess needs an application object but no display, so the core application made here is
// enough.
QTEST_GUILESS_MAIN(TestTextEncoding)
#include "tst_textencoding.moc"
