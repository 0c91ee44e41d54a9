// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The end of standard input quitting the application, without a web engine,
// so that it runs in every build: the sanitizer's, and Windows under wine.
// The test starts itself, with --application, as that application.
#include <kavri/testendpoint.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtTest/QtTest>

#include <cstdio>

class TestStdinWatch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void quitsAtTheEnd_data();
    void quitsAtTheEnd();
};

void TestStdinWatch::quitsAtTheEnd_data()
{
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QString>("exitOnClose");
    QTest::addColumn<bool>("ends");

    QTest::newRow("opted in") << "1" << "1" << true;
    QTest::newRow("endpoint alone") << "1" << "" << false;
    QTest::newRow("exit on close alone") << "" << "1" << false;
}

void TestStdinWatch::quitsAtTheEnd()
{
    QFETCH(QString, endpoint);
    QFETCH(QString, exitOnClose);
    QFETCH(bool, ends);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KAVRI_TEST_ENDPOINT"), endpoint);
    environment.insert(QStringLiteral("KAVRI_EXIT_ON_STDIN_CLOSE"), exitOnClose);
    QProcess application;
    application.setProcessEnvironment(environment);
    application.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--application")});
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += application.readAllStandardOutput()).contains("application: running"), 30000);

    // What comes before the end is read and dropped.
    application.write("anything\n");
    QVERIFY(!application.waitForFinished(500));
    application.closeWriteChannel();
    if (ends) {
        QVERIFY2(application.waitForFinished(30000), application.readAllStandardError().constData());
        QCOMPARE(application.exitStatus(), QProcess::NormalExit);
        QCOMPARE(application.exitCode(), 0);
    } else {
        QVERIFY(!application.waitForFinished(2000));
        application.kill();
        application.waitForFinished(10000);
    }
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--application") == 0) {
        TestEndpoint::enableFromEnvironment();
        QCoreApplication application(argc, argv);
        std::fputs("application: running\n", stdout);
        std::fflush(stdout);
        return application.exec();
    }
    QCoreApplication application(argc, argv);
    TestStdinWatch test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_stdinwatch.moc"
