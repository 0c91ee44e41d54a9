// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "bridge/failuretext.h"

#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

#include <functional>
#include <stdexcept>

using Thrower = std::function<void()>;
// Lets the std::function travel through a QTest data column.
Q_DECLARE_METATYPE(Thrower)

class TestFailureText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kavrisOwnWords_data();
    void kavrisOwnWords();
};

// The rows raise real exceptions, so the texts are checked against what the JSON library actually
// throws.
void TestFailureText::kavrisOwnWords_data()
{
    QTest::addColumn<Thrower>("thrower");
    QTest::addColumn<QString>("text");

    // The input is five bytes long and ends where a value is due, so the error is reported at byte
    // 6, just past the end.
    QTest::newRow("parse error") << Thrower([] { const json parsed = json::parse(std::string("{\"a\":")); })
                                 << "not valid JSON, at byte 6";
    QTest::newRow("string not UTF-8") << Thrower([] { (void)json("\xff").dump(); }) << "a string is not valid UTF-8";
    QTest::newRow("wrong type") << Thrower([] { (void)json("x").get<int>(); })
                                << "a JSON value is not of the type expected";
    QTest::newRow("missing member") << Thrower([] { (void)json::object().at("a"); })
                                    << "a JSON member or element is missing or out of range";
    // Erasing with an iterator of another array throws an error that has no wording of its own and
    // gets the general text.
    QTest::newRow("bad iterator") << Thrower([] {
        json a = json::array({1});
        json b = json::array({1});
        a.erase(b.begin());
    }) << "a JSON operation failed";
    // An exception from outside the JSON library keeps its what() text unchanged.
    QTest::newRow("the host's own exception") << Thrower([] { throw std::runtime_error("disk on fire"); })
                                              << "disk on fire";
    QTest::newRow("not an exception") << Thrower([] { throw 42; }) << "unknown exception";
}

// The page reads these; the JSON library's texts never reach it.
void TestFailureText::kavrisOwnWords()
{
    QFETCH(Thrower, thrower);
    QFETCH(QString, text);

    // Keeps the exception alive beyond the catch block. The catch-all is needed because one row
    // throws an int.
    std::exception_ptr failure;
    try {
        thrower();
    } catch (...) {
        failure = std::current_exception();
    }
    // Fails if the thrower threw nothing, since the pointer is then still null.
    QVERIFY(failure);
    const std::string said = Kavri::describeFailure(failure);
    QCOMPARE(QString::fromStdString(said), text);
    QVERIFY(said.find("json.exception") == std::string::npos);
}

QTEST_GUILESS_MAIN(TestFailureText)
#include "tst_failuretext.moc"
