// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Inputs the fuzzers found or that sit where they found trouble. Most of
// these only misbehave under the sanitizers (undefined behaviour that happens
// to give the expected numbers in an ordinary build), which is why they run
// in the sanitizer build too.
#include "bridge/channeltext.h"
#include "bridge/webeventdispatch.h"
#include "view/titlebarregions.h"

#include "kavritest.h"

#include <climits>

class TestFuzzFindings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void regionAtTheEndsOfTheIntRange_data();
    void regionAtTheEndsOfTheIntRange();
    void numberBeyondDoubleIsAnErrorReply();
};

void TestFuzzFindings::regionAtTheEndsOfTheIntRange_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<QPoint>("bottomRight");
    QTest::addColumn<QPoint>("probe");
    QTest::addColumn<bool>("answer");

    // Far edges beyond the int range stop at its ends, so every int point is
    // inside or outside as the page's numbers say.
    QTest::newRow("width past INT_MAX")
        << QByteArray(R"({"status":true,"x":10,"y":0,"width":2147483647,"height":5})")
        << QPoint(10, 0) << QPoint(INT_MAX, 4) << QPoint(INT_MAX, 2) << true;
    QTest::newRow("wrapped x, INT_MIN y, negative height")
        << QByteArray(R"({"status":true,"x":4294967306,"y":-2147483648,"width":2147483647,"height":-5})")
        << QPoint(10, INT_MIN) << QPoint(INT_MAX, INT_MIN) << QPoint(INT_MAX - 1, INT_MIN) << true;
    // Zero width contains no point, also at the very left end.
    QTest::newRow("INT_MIN left, zero width")
        << QByteArray(R"({"status":false,"x":-2147483648,"y":0,"width":0,"height":1})")
        << QPoint(INT_MIN + 1, 0) << QPoint(INT_MIN, 0) << QPoint(0, 0) << true;
    QTest::newRow("INT_MIN left, zero width, probe at INT_MIN")
        << QByteArray(R"({"status":true,"x":-2147483648,"y":0,"width":0,"height":1})")
        << QPoint(INT_MIN + 1, 0) << QPoint(INT_MIN, 0) << QPoint(INT_MIN, 0) << false;
}

void TestFuzzFindings::regionAtTheEndsOfTheIntRange()
{
    QFETCH(QByteArray, item);
    QFETCH(QPoint, topLeft);
    QFETCH(QPoint, bottomRight);
    QFETCH(QPoint, probe);
    QFETCH(bool, answer);

    json envelope = json::parse(R"({"event":"titlebar-hover","data":[)" + item.toStdString() + "]}");
    QList<TitleRectData> regions;
    QVERIFY(Kavri::parseTitleBarRegions(envelope, regions));
    QCOMPARE(regions.size(), 1);
    QCOMPARE(regions[0].rect.topLeft(), topLeft);
    QCOMPARE(regions[0].rect.bottomRight(), bottomRight);
    qInfo("region %d,%d .. %d,%d", topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y());

    QCOMPARE(Kavri::matchTitleBar(regions, probe), answer);
}

// The parser reports a number beyond the range of a double as out_of_range,
// not parse_error; the reply must still be an error, not an escaped exception.
void TestFuzzFindings::numberBeyondDoubleIsAnErrorReply()
{
    WebEventDispatch dispatch(nullptr);
    const QString reply = dispatch.msgToQt(QStringLiteral(R"({"module":"m","data":8e888888})"));
    const json parsed = json::parse(reply.toStdString());
    QVERIFY2(parsed.contains("error") && parsed["error"].is_string(), qPrintable(reply));
    QVERIFY(!dispatch.sysmsgToQt(QStringLiteral(R"({"event":"titlebar-hover","data":8e888888})")));
}

KAVRI_TEST_MAIN(TestFuzzFindings)
#include "tst_fuzzfindings.moc"
