// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Which form a text goes to the page in: one threshold in UTF-8 bytes for
// replies, deferred answers and pushes alike, whatever form the text was in
// (the writer's UTF-8 or a QString), and the text itself, unchanged, when
// the page did not ask for bulk texts or there is no room to keep one.
#include "bridge/channeltext.h"
#include "bulk/bulkform.h"
#include "bulk/bulkrule.h"

#include <QtTest/QtTest>

#include <string>

using Kavri::BulkThresholdBytes;

namespace {

// A JSON string's text of exactly `bytes` UTF-8 bytes: quotes around
// repeats of `unit`, padded with 'x'.
std::string jsonStringOf(std::size_t bytes, const std::string &unit)
{
    std::string text = "\"";
    while (text.size() + unit.size() + 1 <= bytes)
        text += unit;
    text.append(bytes - 1 - text.size(), 'x');
    return text + "\"";
}

enum Source { Reply, WrittenPush, StringPush };

} // namespace

class TestBulkForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void form_data();
    void form();
};

void TestBulkForm::form_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<std::size_t>("bytes");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("pageReadsBulk");
    QTest::addColumn<bool>("room");
    QTest::addColumn<bool>("bulk");

    const std::size_t at = BulkThresholdBytes;
    const QString ascii = QStringLiteral("a");
    // Three bytes a UTF-16 unit: at the threshold in bytes, a third of it in units.
    const QString threeBytes = QStringLiteral("\u20ac");
    const QString fourBytes = QString::fromUtf8("\xf0\x9f\x98\x80");
    const struct
    {
        const char *name;
        int source;
    } sources[] = {{"reply", Reply}, {"written push", WrittenPush}, {"QString push", StringPush}};
    for (const auto &s : sources) {
        const auto row = [&](const char *what) -> QTestData & {
            return QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(s.name), QLatin1String(what))));
        };
        row("one byte below") << s.source << at - 1 << ascii << true << true << false;
        row("at the threshold") << s.source << at << ascii << true << true << true;
        row("at it in bytes, a third of it in units") << s.source << at << threeBytes << true << true << true;
        row("four-byte characters, one byte below") << s.source << at - 1 << fourBytes << true << true << false;
        row("four-byte characters at it") << s.source << at << fourBytes << true << true << true;
        row("page did not ask") << s.source << 4 * at << ascii << false << true << false;
        row("no room") << s.source << 4 * at << threeBytes << true << false << false;
    }
}

void TestBulkForm::form()
{
    QFETCH(int, source);
    QFETCH(std::size_t, bytes);
    QFETCH(QString, unit);
    QFETCH(bool, pageReadsBulk);
    QFETCH(bool, room);
    QFETCH(bool, bulk);

    const std::string text = jsonStringOf(bytes, unit.toStdString());
    QCOMPARE(text.size(), bytes);
    std::string kept;
    Kavri::BulkForm form;
    form.setOutlet(
        [&](std::string &&utf8) {
            if (!room)
                return QString();
            kept = std::move(utf8);
            return QStringLiteral("0123");
        },
        [] {});
    if (pageReadsBulk)
        QVERIFY(form.accept());

    const json value = json::parse(text);
    QString sent;
    switch (source) {
    case Reply:
        sent = form.ofReply(value);
        break;
    case WrittenPush:
        sent = form.ofText(Kavri::writeOutgoingText(value));
        break;
    case StringPush:
        sent = form.ofText(Kavri::OutgoingText(QString::fromStdString(text)));
        break;
    }
    if (bulk) {
        QCOMPARE(sent, QStringLiteral("{\"kavriBulk\":\"kavri-bulk:0123\"}"));
        QVERIFY(kept == text);
    } else {
        QVERIFY(sent == QString::fromStdString(text));
        QVERIFY(kept.empty());
    }
}

QTEST_GUILESS_MAIN(TestBulkForm)
#include "tst_bulkform.moc"
