// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "view/titlebarregions.h"

#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

using Regions = QList<TitleRectData>;
// QTest keeps each data column as a QVariant. With the element type declared here, Qt can also
// handle the QList of it, which the "regions" columns need.
Q_DECLARE_METATYPE(TitleRectData)

namespace Kavri {
// QCOMPARE of two Regions lists goes element by element through this operator. QRect compares its
// four edges, so two empty rectangles at different places are unequal. The rows that expect a
// particular empty rectangle depend on that.
bool operator==(const TitleRectData &a, const TitleRectData &b)
{
    return a.status == b.status && a.rect == b.rect;
}
} // namespace Kavri

namespace QTest {
// QTest calls this to print the elements that differ and releases the result with delete[], so the
// text has to come from qstrdup(), which allocates with new[].
template<>
char *toString(const TitleRectData &r)
{
    // Edges, not sizes: width() itself overflows for the extreme rows.
    int left, top, right, bottom;
    r.rect.getCoords(&left, &top, &right, &bottom);
    // in(0, 0, 800, 32) prints as "in(0,0 .. 799,31)", because the right and bottom edges of a
    // QRect are its last pixels.
    return qstrdup(QByteArray(r.status ? "in(" : "out(") + QByteArray::number(left) + ','
                   + QByteArray::number(top) + " .. " + QByteArray::number(right) + ','
                   + QByteArray::number(bottom) + ')');
}
} // namespace QTest

namespace {

TitleRectData in(int x, int y, int w, int h) { return {true, QRect(x, y, w, h)}; }
TitleRectData out(int x, int y, int w, int h) { return {false, QRect(x, y, w, h)}; }
// Takes inclusive corners instead of a size. The extreme rows need it, since a far edge that was
// cut off at the int range can't be written as x plus width.
TitleRectData edges(bool status, int left, int top, int right, int bottom)
{
    return {status, QRect(QPoint(left, top), QPoint(right, bottom))};
}

// The coordinates are json rather than int, so a test can pass 1.5 as easily as 2 and still see
// the number type it wrote.
json item(bool status, json x, json y, json w, json h)
{
    return {{"status", status}, {"x", x}, {"y", y}, {"width", w}, {"height", h}};
}

} // namespace

// Tests the region functions on plain values, without a view. parseTitleBarRegions() turns a
// page's report into a list and, on request, the rectangle of the maximize button. matchTitleBar()
// then answers points from that list and empties it on a miss, so the order of questions matters
// throughout. The *_data() functions supply the rows for the test of the same name.
class TestTitleBarRegions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void parseAddsMissingDataAsNull();
    void parseReplacesWholeList();
    void match_data();
    void match();
    void matchDoesNotDetachSharedList();
    void maximizeButton_data();
    void maximizeButton();
    void maximizeButtonGoesWithTheRegions();
};

// Rows hold the whole envelope as JSON text, so they can also contain things the item() helper
// can't build, such as missing members or an envelope that is no object.
void TestTitleBarRegions::parse_data()
{
    QTest::addColumn<QByteArray>("envelope");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<Regions>("regions");

    const QByteArray bar = R"({"status":true,"x":0,"y":0,"width":800,"height":32})";
    const QByteArray button = R"({"status":false,"x":700,"y":0,"width":100,"height":32})";

    // This row and the next three are valid reports of no regions: the parser returns true and the
    // list ends up empty. That differs from a malformed report, which also empties the list but
    // returns false.
    QTest::newRow("empty array") << QByteArray(R"({"data":[]})") << true << Regions();
    QTest::newRow("no data") << QByteArray(R"({"event":"titlebar-hover"})") << true << Regions();
    QTest::newRow("null data") << QByteArray(R"({"data":null})") << true << Regions();
    QTest::newRow("null envelope") << QByteArray("null") << true << Regions();
    QTest::newRow("array keeps order") << "{\"data\":[" + bar + "," + button + "]}" << true
                                       << Regions{in(0, 0, 800, 32), out(700, 0, 100, 32)};
    // The text has "b" first, yet the region under "a" is expected first: members are taken in
    // sorted key order, not in the order they were written.
    QTest::newRow("object in key order") << "{\"data\":{\"b\":" + bar + ",\"a\":" + button + "}}" << true
                                         << Regions{out(700, 0, 100, 32), in(0, 0, 800, 32)};
    QTest::newRow("extra members ignored")
        << QByteArray(R"({"data":[{"status":true,"x":1,"y":2,"width":3,"height":4,"id":"close"}]})") << true
        << Regions{in(1, 2, 3, 4)};
    // 10.9 becomes 10, -0.5 becomes 0, -10.9 becomes -10 and 2.999 becomes 2. Rounding down would
    // give -1 and -11 for the negative ones.
    QTest::newRow("floats truncate toward zero")
        << QByteArray(R"({"data":[{"status":true,"x":10.9,"y":-0.5,"width":-10.9,"height":2.999}]})") << true
        << Regions{in(10, 0, -10, 2)};
    QTest::newRow("booleans as coordinates")
        << QByteArray(R"({"data":[{"status":false,"x":true,"y":false,"width":true,"height":true}]})") << true
        << Regions{out(1, 0, 1, 1)};
    // 4294967297 is 2^32 + 1 and wraps to 1, 2147483648 wraps to INT_MIN, -4294967295 to 1 and
    // 2^64 - 1 to -1. The right edge is then 1 + 1 - 1 = 1, while the bottom edge would fall below
    // INT_MIN and stops there.
    QTest::newRow("integers wrap to 32 bits")
        << QByteArray(R"({"data":[{"status":true,"x":4294967297,"y":2147483648,"width":-4294967295,"height":18446744073709551615}]})")
        << true << Regions{edges(true, 1, INT_MIN, 1, INT_MIN)};
    // The fraction is dropped before the range is judged: 2147483647.9 still fits as INT_MAX,
    // whereas 2147483648.0 is refused further down. With width 0 the right edge lies one before
    // the left, at INT_MAX - 1.
    QTest::newRow("floats at the range ends")
        << QByteArray(R"({"data":[{"status":true,"x":2147483647.9,"y":-2147483648.9,"width":0.0,"height":-0.0}]})")
        << true << Regions{edges(true, INT_MAX, INT_MIN + 1, INT_MAX - 1, INT_MIN)};
    // Far edges beyond the int range stop at its ends instead of overflowing.
    QTest::newRow("far edges stop at the int range")
        << QByteArray(R"({"data":[{"status":false,"x":2147483647,"y":-2147483648,"width":2,"height":-2}]})")
        << true << Regions{edges(false, INT_MAX, INT_MIN, INT_MAX, INT_MIN)};

    // Malformed: nothing is kept, also not the valid items before the fault.
    const auto malformed = [&](const char *name, const QByteArray &data) {
        // Wraps the text as the envelope's "data" and expects false with an empty list. As parse()
        // starts from a list with one region, such a row also shows that older regions are
        // dropped.
        QTest::newRow(name) << "{\"data\":" + data + "}" << false << Regions();
    };
    malformed("item not an object", "[" + bar + ",5]");
    malformed("item an array", "[[true,0,0,1,1]]");
    malformed("status missing", "[" + bar + R"(,{"x":0,"y":0,"width":1,"height":1}])");
    malformed("status a number", R"([{"status":1,"x":0,"y":0,"width":1,"height":1}])");
    malformed("status a string", R"([{"status":"true","x":0,"y":0,"width":1,"height":1}])");
    malformed("status null", R"([{"status":null,"x":0,"y":0,"width":1,"height":1}])");
    malformed("height missing", "[" + bar + R"(,{"status":true,"x":0,"y":0,"width":1}])");
    malformed("x a string", R"([{"status":true,"x":"0","y":0,"width":1,"height":1}])");
    malformed("y null", R"([{"status":true,"x":0,"y":null,"width":1,"height":1}])");
    malformed("width an object", R"([{"status":true,"x":0,"y":0,"width":{},"height":1}])");
    // Integers and floats differ here: the integer 2147483648 wraps to INT_MIN in the row above,
    // but the same value written as a float makes the report malformed.
    malformed("float above int range", R"([{"status":true,"x":2147483648.0,"y":0,"width":1,"height":1}])");
    malformed("float below int range", R"([{"status":true,"x":0,"y":-2147483649.0,"width":1,"height":1}])");
    malformed("huge float", "[" + bar + R"(,{"status":true,"x":0,"y":0,"width":1e300,"height":1}])");
    // The raw string includes the quotes, so this is a JSON string that merely contains brackets,
    // not an empty array.
    malformed("data a string", R"("[]")");
    malformed("data a number", "0");
    malformed("data a boolean", "true");
    malformed("object with a bad member", "{\"a\":" + bar + ",\"b\":7}");

    // Unlike a null envelope, which counts as a report of no regions, an array or a string in its
    // place is refused.
    QTest::newRow("envelope an array") << QByteArray(R"([{"data":[]}])") << false << Regions();
    QTest::newRow("envelope a string") << QByteArray(R"("data")") << false << Regions();
}

void TestTitleBarRegions::parse()
{
    QFETCH(QByteArray, envelope);
    QFETCH(bool, accepted);
    QFETCH(Regions, regions);

    json value = json::parse(envelope.constData());
    // Starts with a region that no row expects, so rows with an empty result prove that the list
    // was cleared and not just left alone.
    Regions list{in(5, 5, 5, 5)};
    // Starts as the opposite of the expected answer, so the comparison can pass only with a value
    // the parser returned.
    bool result = !accepted;
    try {
        result = Kavri::parseTitleBarRegions(value, list);
    } catch (const std::exception &e) {
        // Malformed input has to come back as false. An exception from the JSON library that
        // escapes the parser counts as a failure of the row.
        QFAIL(e.what());
    }
    QCOMPARE(result, accepted);
    QCOMPARE(list, regions);
}

// The envelope is passed by reference and the parser writes to it: a missing "data" is added as
// null, so whoever reads the same envelope next finds the member.
void TestTitleBarRegions::parseAddsMissingDataAsNull()
{
    json envelope = {{"event", "titlebar-hover"}};
    Regions list;
    QVERIFY(Kavri::parseTitleBarRegions(envelope, list));
    QVERIFY(envelope.contains("data"));
    QVERIFY(envelope["data"].is_null());

    // Items are only read.
    json report = {{"data", json::array({item(true, 1.5, 2, 3, 4)})}};
    // The x of 1.5 is cut to 1 in the region list, but the envelope must keep 1.5.
    const json before = report;
    QVERIFY(Kavri::parseTitleBarRegions(report, list));
    QCOMPARE(report, before);
}

void TestTitleBarRegions::parseReplacesWholeList()
{
    Regions list;
    json first = {{"data", json::array({item(true, 0, 0, 800, 32), item(false, 700, 0, 100, 32)})}};
    QVERIFY(Kavri::parseTitleBarRegions(first, list));
    QCOMPARE(list.size(), 2);

    // One region after a report of two: the result must have size 1, not 3, since a report
    // replaces the former list and is never added to it.
    json second = {{"data", json::array({item(true, 0, 0, 10, 10)})}};
    QVERIFY(Kavri::parseTitleBarRegions(second, list));
    QCOMPARE(list, Regions{in(0, 0, 10, 10)});
}

void TestTitleBarRegions::match_data()
{
    QTest::addColumn<Regions>("regions");
    // Asked in order; each false answer must leave the list empty.
    QTest::addColumn<QVector<QPoint>>("points");
    // Needs one entry per point, because match() runs over the points and uses the same index
    // here.
    QTest::addColumn<QVector<bool>>("answers");

    const Regions bar{in(0, 0, 800, 32)};
    QTest::newRow("no regions") << Regions() << QVector<QPoint>{{0, 0}} << QVector<bool>{false};
    // A bar 800 wide and 32 high from (0, 0) covers x 0 to 799 and y 0 to 31, so these four
    // corners are inside and x = 800 in the next row is not.
    QTest::newRow("bar corners inclusive")
        << bar << QVector<QPoint>{{0, 0}, {799, 0}, {0, 31}, {799, 31}} << QVector<bool>{true, true, true, true};
    // (10, 10) is asked twice. The first time it is in the bar; after the miss at x = 800 the list
    // is empty, and the same point gets false.
    QTest::newRow("right of bar empties the list")
        << bar << QVector<QPoint>{{10, 10}, {800, 10}, {10, 10}} << QVector<bool>{true, false, false};
    QTest::newRow("below bar") << bar << QVector<QPoint>{{10, 32}, {10, 10}} << QVector<bool>{false, false};
    QTest::newRow("left of bar") << bar << QVector<QPoint>{{-1, 0}} << QVector<bool>{false};

    const Regions barWithButton{in(0, 0, 800, 32), out(700, 0, 100, 32)};
    QTest::newRow("bar beside button")
        << barWithButton << QVector<QPoint>{{10, 10}, {699, 31}} << QVector<bool>{true, true};
    QTest::newRow("on the button")
        << barWithButton << QVector<QPoint>{{750, 10}, {10, 10}} << QVector<bool>{false, false};

    // Without an including region, a point outside the holes is accepted however far away it is,
    // even at (-1000, -1000).
    const Regions holes{out(0, 0, 50, 50), out(100, 0, 50, 50)};
    QTest::newRow("exclusions only, outside all")
        << holes << QVector<QPoint>{{75, 10}, {-1000, -1000}, {100000, 5}} << QVector<bool>{true, true, true};
    QTest::newRow("exclusions only, inside the second")
        << holes << QVector<QPoint>{{120, 10}, {75, 10}} << QVector<bool>{false, false};

    // A point has to lie in each including region, not in just one of them. (10, 10) is in the
    // first but not in the second, so the answer is false.
    QTest::newRow("two disjoint inclusions")
        << Regions{in(0, 0, 100, 32), in(200, 0, 100, 32)} << QVector<QPoint>{{10, 10}, {210, 10}}
        << QVector<bool>{false, false};
    // A QRect of width 0 ends one pixel before it starts and contains no point, so as an including
    // region it turns the answer to false.
    QTest::newRow("zero width contains nothing")
        << Regions{in(0, 0, 0, 32)} << QVector<QPoint>{{0, 0}} << QVector<bool>{false};
    QTest::newRow("zero height contains nothing")
        << Regions{in(0, 0, 800, 0), out(5000, 5000, 1, 1)} << QVector<QPoint>{{0, 0}} << QVector<bool>{false};
    QTest::newRow("zero-size exclusion excludes nothing")
        << Regions{in(0, 0, 800, 32), out(10, 10, 0, 0)} << QVector<QPoint>{{10, 10}} << QVector<bool>{true};
}

void TestTitleBarRegions::match()
{
    QFETCH(Regions, regions);
    QFETCH(QVector<QPoint>, points);
    QFETCH(QVector<bool>, answers);

    // One list serves the whole row and isn't reset between questions, so a miss carries over to
    // the points after it.
    Regions list = regions;
    for (int i = 0; i < points.size(); ++i) {
        const Regions before = list;
        const bool answer = Kavri::matchTitleBar(list, points[i]);
        QVERIFY2(answer == answers[i], qPrintable(QStringLiteral("question %1").arg(i)));
        if (answer)
            QCOMPARE(list, before);
        else
            QVERIFY(list.isEmpty());
    }
}

// QList shares its data between copies until one is accessed for writing. A match that succeeds
// must only read; a mutable iterator, for example, would copy the whole list on each question.
void TestTitleBarRegions::matchDoesNotDetachSharedList()
{
    Regions list{in(0, 0, 800, 32), out(700, 0, 100, 32)};
    const Regions copy = list;
    QVERIFY(Kavri::matchTitleBar(list, QPoint(10, 10)));
    QVERIFY(list.isSharedWith(copy));
}

void TestTitleBarRegions::maximizeButton_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QRect>("button");
    QTest::addColumn<int>("regions");

    const QByteArray bar = R"({"status":true,"x":0,"y":0,"width":800,"height":32})";
    const QByteArray close = R"({"status":false,"x":760,"y":0,"width":40,"height":32})";
    const QByteArray maximize = R"({"status":false,"x":720,"y":0,"width":40,"height":32,"maximize":true})";

    QTest::newRow("nothing marked") << "[" + bar + "," + close + "]" << true << QRect() << 2;
    QTest::newRow("marked hole") << "[" + bar + "," + maximize + "," + close + "]" << true
                                 << QRect(720, 0, 40, 32) << 3;
    // Of two marked regions the first gives the button. The second stays in the list as an
    // ordinary hole, hence the count of 2.
    QTest::newRow("first marked counts")
        << "[" + maximize + R"(,{"status":false,"x":0,"y":0,"width":5,"height":5,"maximize":true}])"
        << true << QRect(720, 0, 40, 32) << 2;
    // QRect(9, 9, 0, 0) is not equal to the default QRect() that stands for no button, so this row
    // tells a marked empty region from none.
    QTest::newRow("marked empty region still counts")
        << QByteArray(R"([{"status":false,"x":9,"y":9,"width":0,"height":0,"maximize":true},)") + maximize + "]"
        << true << QRect(9, 9, 0, 0) << 2;
    QTest::newRow("marker false") << "[" + bar + R"(,{"status":false,"x":1,"y":1,"width":5,"height":5,"maximize":false}])"
                                  << true << QRect() << 2;
    // The marker may be missing, but when present it must be a boolean. A number spoils the whole
    // report, including the valid bar before it.
    QTest::newRow("marker a number") << "[" + bar + R"(,{"status":false,"x":1,"y":1,"width":5,"height":5,"maximize":1}])"
                                     << false << QRect() << 0;
    QTest::newRow("marker a string") << "[" + bar + R"(,{"status":false,"x":1,"y":1,"width":5,"height":5,"maximize":"yes"}])"
                                     << false << QRect() << 0;
    // The button was read before the faulty item came up, and it must be given up together with
    // the regions.
    QTest::newRow("malformed after the marker") << "[" + maximize + R"(,{"status":1}])" << false << QRect() << 0;
}

void TestTitleBarRegions::maximizeButton()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, accepted);
    QFETCH(QRect, button);
    QFETCH(int, regions);

    json envelope = json::parse("{\"event\":\"titlebar-hover\",\"data\":" + data.toStdString() + "}");
    Regions list{in(1, 1, 1, 1)};
    // Not the default rectangle, so the rows expecting QRect() show that the parser resets the
    // button when nothing is marked or the report is refused.
    QRect found(1, 2, 3, 4);
    QCOMPARE(Kavri::parseTitleBarRegions(envelope, list, &found), accepted);
    QCOMPARE(found, button);
    QCOMPARE(list.size(), regions);
}

void TestTitleBarRegions::maximizeButtonGoesWithTheRegions()
{
    json envelope = json::parse(R"({"data":[{"status":true,"x":0,"y":0,"width":800,"height":32},
        {"status":false,"x":720,"y":0,"width":40,"height":32,"maximize":true}]})");
    Regions list;
    QRect button;
    QVERIFY(Kavri::parseTitleBarRegions(envelope, list, &button));

    // The button covers x 720 to 759 and y 0 to 31, so (720, 31) is its bottom-left pixel and x =
    // 719 just misses it.
    QVERIFY(Kavri::matchMaximizeButton(list, button, QPoint(720, 31)));
    QVERIFY(!Kavri::matchMaximizeButton(list, button, QPoint(719, 10)));
    // On the button the bar answers false, as for any hole, and lets go of everything.
    QVERIFY(!Kavri::matchTitleBar(list, QPoint(730, 10)));
    // The point is within the button's rectangle, but the miss before emptied the list, and
    // without regions the button no longer counts.
    QVERIFY(!Kavri::matchMaximizeButton(list, button, QPoint(730, 10)));
}

// Runs without a GUI application: QRect, QPoint and the JSON code need no display.
QTEST_GUILESS_MAIN(TestTitleBarRegions)
#include "tst_titlebarregions.moc"
