// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// What the test input makes of a line: the Qt key event a DevTools key
// event becomes, and the refusals it answers with.
#include "testendpoint/keyrequest.h"

#include <QtTest/QtTest>

using namespace Kavri::Endpoint;

// Feeds single JSON lines to parseKeyRequest() and compares the result with tables of expected
// values, then checks the exact bytes that keyReply() writes. A line gives either a request
// holding a key stroke or an error text, and the two tables are split along that: one for lines
// that parse, one for lines that do not. The id travels beside both, so that a refusal can still
// be matched to the line it answers. The rows share no state, and no socket, page or window takes
// part.
class TestKeyRequest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keys_data();
    void keys();
    void refusals_data();
    void refusals();
    void replies();
};

// Cells follow the order of the addColumn() calls, and each must have exactly its column's type,
// which QtTest checks at run time: hence int() around Qt's enumerators and flags, and the u after
// the scan codes.
void TestKeyRequest::keys_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("press");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("scanCode");
    QTest::addColumn<bool>("autoRepeat");

    // Puts the same id and page in front of every row's fields, as keys() compares both with
    // constants. The mark has a capital, a digit, a small letter, '_' and '-', so each kind of
    // character a mark may hold is accepted at least once.
    const auto line = [](const char *fields) {
        return QByteArray(R"({"id":7,"page":"A1b_-",)") + fields + '}';
    };
    // Qt numbers letter keys by their capitals, so a small "a" gives Key_A and only the text keeps
    // the case.
    QTest::newRow("letter") << line(R"("type":"keyDown","key":"a","code":"KeyA","text":"a")")
                            << true << int(Qt::Key_A) << 0 << "a" << 38u << false;
    QTest::newRow("capital with shift") << line(R"("type":"keyDown","key":"Q","code":"KeyQ","text":"Q","modifiers":8)")
                                        << true << int(Qt::Key_Q) << int(Qt::ShiftModifier) << "Q" << 24u << false;
    // Key and scan code have different sources: "key" makes this Key_Exclam, while "code" makes
    // the scan code that of the digit's physical key.
    QTest::newRow("punctuation") << line(R"("type":"keyDown","key":"!","code":"Digit1","text":"!","modifiers":8)")
                                 << true << int(Qt::Key_Exclam) << int(Qt::ShiftModifier) << "!" << 10u << false;
    QTest::newRow("space") << line(R"("type":"keyDown","key":" ","code":"Space","text":" ")")
                           << true << int(Qt::Key_Space) << 0 << " " << 65u << false;
    // The key is the capital's code point here too: é is U+00E9 and É is U+00C9, hence 0xc9 beside
    // a text of 0xe9. The line has no "code", which gives scan code 0 and is no error.
    QTest::newRow("non-ASCII character") << line(R"("type":"keyDown","key":"é","text":"é")")
                                         << true << 0xc9 << 0 << QString(QChar(0xe9)) << 0u << false;
    // In the raw string \r is two characters, a JSON escape that the parser turns into one
    // carriage return. The key is Key_Return, as Qt keeps Key_Enter for the keypad.
    QTest::newRow("enter keeps its text") << line(R"("type":"keyDown","key":"Enter","code":"Enter","text":"\r")")
                                          << true << int(Qt::Key_Return) << 0 << "\r" << 36u << false;
    // This line and the next both carry the text "a", and it must be dropped: of the three types,
    // keyDown alone passes its text on.
    QTest::newRow("key up types nothing") << line(R"("type":"keyUp","key":"a","code":"KeyA","text":"a")")
                                          << false << int(Qt::Key_A) << 0 << "" << 38u << false;
    QTest::newRow("raw key down types nothing") << line(R"("type":"rawKeyDown","key":"a","code":"KeyA","text":"a")")
                                                << true << int(Qt::Key_A) << 0 << "" << 38u << false;
    QTest::newRow("control+a") << line(R"("type":"rawKeyDown","key":"a","code":"KeyA","modifiers":2)")
                               << true << int(Qt::Key_A) << int(Qt::ControlModifier) << "" << 38u << false;
    // Qt has a key of its own for Tab with Shift held, and moving the focus backwards depends on
    // it. Shift stays among the modifiers all the same.
    QTest::newRow("shift+tab is backtab") << line(R"("type":"rawKeyDown","key":"Tab","code":"Tab","modifiers":8)")
                                          << true << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "" << 23u << false;
    QTest::newRow("tab") << line(R"("type":"rawKeyDown","key":"Tab","code":"Tab")")
                         << true << int(Qt::Key_Tab) << 0 << "" << 23u << false;
    QTest::newRow("arrow") << line(R"("type":"rawKeyDown","key":"ArrowLeft","code":"ArrowLeft")")
                           << true << int(Qt::Key_Left) << 0 << "" << 113u << false;
    QTest::newRow("backspace") << line(R"("type":"rawKeyDown","key":"Backspace","code":"Backspace")")
                               << true << int(Qt::Key_Backspace) << 0 << "" << 22u << false;
    // "key" does not tell the left Shift from the right one, so both are Key_Shift; the side
    // survives in "code" and so in the scan code.
    QTest::newRow("modifier key itself") << line(R"("type":"rawKeyDown","key":"Shift","code":"ShiftRight","modifiers":8)")
                                         << true << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << "" << 62u << false;
    // DevTools adds up 1 for Alt, 2 for Control, 4 for Meta and 8 for Shift, so 15 is all four.
    QTest::newRow("all four modifiers") << line(R"("type":"rawKeyDown","key":"F5","code":"F5","modifiers":15)")
                                        << true << int(Qt::Key_F5)
                                        << int(Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier | Qt::ShiftModifier)
                                        << "" << 71u << false;
    // The line has no "modifiers": KeypadModifier comes from location 3, DevTools' number for the
    // keypad. The key remains the plain Key_5.
    QTest::newRow("numeric keypad") << line(R"("type":"keyDown","key":"5","code":"Numpad5","text":"5","location":3)")
                                    << true << int(Qt::Key_5) << int(Qt::KeypadModifier) << "5" << 84u << false;
    QTest::newRow("repeated") << line(R"("type":"keyDown","key":"x","code":"KeyX","text":"x","autoRepeat":true)")
                              << true << int(Qt::Key_X) << 0 << "x" << 53u << true;
    // A "code" without a known scan code is not refused, unlike an unknown "key": the stroke goes
    // through with scan code 0.
    QTest::newRow("a code this keyboard has not") << line(R"("type":"keyDown","key":"a","code":"Lang1","text":"a")")
                                                  << true << int(Qt::Key_A) << 0 << "a" << 0u << false;
}

// Runs once for each row of keys_data().
void TestKeyRequest::keys()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, press);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(uint, scanCode);
    QFETCH(bool, autoRepeat);

    const ParsedKeyRequest parsed = parseKeyRequest(line);
    // Has to stay ahead of the lines below, which dereference the request. A failed check leaves
    // the function here and prints the parser's reason.
    QVERIFY2(parsed.request, qPrintable(parsed.error));
    // The id is held twice: as an optional beside the request, which refusals need, and as a plain
    // number within it. Both must agree.
    QCOMPARE(parsed.id, std::optional<qint64>(7));
    QCOMPARE(parsed.request->id, qint64(7));
    QCOMPARE(parsed.request->page, QStringLiteral("A1b_-"));
    const KeyStroke &stroke = parsed.request->stroke;
    QCOMPARE(stroke.press, press);
    QCOMPARE(stroke.key, key);
    QCOMPARE(int(stroke.modifiers), modifiers);
    QCOMPARE(stroke.text, text);
    QCOMPARE(stroke.nativeScanCode, scanCode);
    QCOMPARE(stroke.autoRepeat, autoRepeat);
}

// The error texts are compared in full, since they are what the sender gets to read; rewording one
// in the parser means changing its row here.
void TestKeyRequest::refusals_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("hasId");  // the refusal answers the line's id, 3
    QTest::addColumn<QString>("error");

    // For refusals that come after the id has been read. Rows about the id, the page or the line
    // as a whole write out their own object.
    const auto key = [](const char *fields) {
        return QByteArray(R"({"id":3,"page":"p",)") + fields + '}';
    };
    QTest::newRow("not JSON") << QByteArray("key a") << false << "not a JSON object";
    // The id 3 stands in the text, but an object cut short does not parse at all, so the refusal
    // has no id to give.
    QTest::newRow("truncated") << QByteArray(R"({"id":3,"page":)") << false << "not a JSON object";
    QTest::newRow("an array") << QByteArray("[1]") << false << "not a JSON object";
    QTest::newRow("no id") << QByteArray(R"({"page":"p","type":"keyDown","key":"a"})") << false
                           << "\"id\" is not an integer";
    // A number in quotes is not converted: "3" is refused just like a missing id.
    QTest::newRow("id a string") << QByteArray(R"({"id":"3","page":"p","type":"keyDown","key":"a"})") << false
                                 << "\"id\" is not an integer";
    QTest::newRow("unknown key") << key(R"("type":"keyDown","key":"Hyper")") << true << "unknown key \"Hyper\"";
    QTest::newRow("empty key") << key(R"("type":"keyDown","key":"")") << true << "unknown key \"\"";
    QTest::newRow("control character") << key(R"("type":"keyDown","key":"\u0007")") << true
                                        << QStringLiteral("unknown key \"\a\"");
    QTest::newRow("two characters") << key(R"("type":"keyDown","key":"ab")") << true << "unknown key \"ab\"";
    // The error quotes at most 32 characters of the key. Twelve times "Key" is 36, so the last
    // four go and the quoted part ends in "Ke".
    QTest::newRow("long unknown key is cut") << key(R"("type":"keyDown","key":"KeyKeyKeyKeyKeyKeyKeyKeyKeyKeyKeyKey")")
                                             << true << "unknown key \"KeyKeyKeyKeyKeyKeyKeyKeyKeyKeyKe\"";
    QTest::newRow("key missing") << key(R"("type":"keyDown")") << true << "\"key\" is not a string";
    // DevTools has this type as well, but the parser takes only the three named in the error.
    QTest::newRow("char events") << key(R"("type":"char","key":"a","text":"a")") << true
                                 << "\"type\" is not keyDown, rawKeyDown or keyUp";
    QTest::newRow("no type") << key(R"("key":"a")") << true << "\"type\" is not keyDown, rawKeyDown or keyUp";
    QTest::newRow("text too long") << key(R"("type":"keyDown","key":"a","text":"aaaaaaaaaaaaaaaaa")") << true
                                   << "\"text\" is longer than 16 characters";
    QTest::newRow("text a number") << key(R"("type":"keyDown","key":"a","text":1)") << true << "\"text\" is not a string";
    QTest::newRow("code a number") << key(R"("type":"keyDown","key":"a","code":1)") << true << "\"code\" is not a string";
    // 16 is the first value above the four known bits, whose sum is 15.
    QTest::newRow("modifier bits beyond four") << key(R"("type":"keyDown","key":"a","modifiers":16)") << true
                                               << "\"modifiers\" is not an integer from 0 to 15";
    QTest::newRow("negative modifiers") << key(R"("type":"keyDown","key":"a","modifiers":-1)") << true
                                        << "\"modifiers\" is not an integer from 0 to 15";
    QTest::newRow("location a string") << key(R"("type":"keyDown","key":"a","location":"left")") << true
                                       << "\"location\" is not an integer";
    QTest::newRow("autoRepeat a number") << key(R"("type":"keyDown","key":"a","autoRepeat":1)") << true
                                         << "\"autoRepeat\" is not a boolean";

    const QString badMark = QStringLiteral("\"page\" is not a mark of 1 to 128 letters, digits, '-' or '_'");
    QTest::newRow("no page") << QByteArray(R"({"id":3,"type":"keyDown","key":"a"})") << true << badMark;
    QTest::newRow("empty page") << QByteArray(R"({"id":3,"page":"","type":"keyDown","key":"a"})") << true << badMark;
    QTest::newRow("page with a quote") << QByteArray(R"({"id":3,"page":"a'b","type":"keyDown","key":"a"})") << true
                                       << badMark;
    // One character over the limit of 128.
    QTest::newRow("page too long") << QByteArray(R"({"id":3,"page":")" + QByteArray(129, 'x') + R"(","type":"keyDown","key":"a"})")
                                   << true << badMark;
    // The filler alone is as long as the limit, so the line is over it with whatever surrounds it.
    // The length is judged before the JSON is read, so the id 3 in it is not reported.
    QTest::newRow("line too long") << QByteArray(R"({"id":3,"page":"p","type":"keyDown","key":"a","code":")"
                                                 + QByteArray(MaxKeyRequestLine, 'x') + "\"}")
                                   << false << "line longer than 4096 bytes";
}

void TestKeyRequest::refusals()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, hasId);
    QFETCH(QString, error);

    const ParsedKeyRequest parsed = parseKeyRequest(line);
    // A refused line must give no request at all, not a half-filled one that a caller might
    // deliver.
    QVERIFY(!parsed.request);
    QCOMPARE(parsed.error, error);
    QCOMPARE(parsed.id, hasId ? std::optional<qint64>(3) : std::nullopt);
}

// Each reply is one compact JSON object ended by a newline, so the other side can read line by
// line. "error" stands before "id" because QJsonObject sorts its keys; quotes within an error are
// escaped, and a missing id is written as null rather than left out.
void TestKeyRequest::replies()
{
    QCOMPARE(keyReply(12), QByteArray("{\"id\":12}\n"));
    QCOMPARE(keyReply(12, QStringLiteral("unknown key \"\"")), QByteArray("{\"error\":\"unknown key \\\"\\\"\",\"id\":12}\n"));
    QCOMPARE(keyReply(std::nullopt, QStringLiteral("not a JSON object")),
             QByteArray("{\"error\":\"not a JSON object\",\"id\":null}\n"));
}

// A QCoreApplication is enough here, so the test runs without a display.
QTEST_GUILESS_MAIN(TestKeyRequest)
#include "tst_keyrequest.moc"
