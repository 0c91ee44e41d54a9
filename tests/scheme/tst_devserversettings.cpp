// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "scheme/devserversettings.h"

#include <QtTest/QtTest>

// Feeds command lines and values of an environment variable to Kavri::devServerSettings and
// compares the URL and the problem text that come back. settings_data fills the table and Qt Test
// calls settings once for each row, with no page and no server involved. A row expects a URL, a
// problem or neither, never both, so refused input has to leave the URL empty as well as explain
// itself.
class TestDevServerSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void settings_data();
    void settings();
};

void TestDevServerSettings::settings_data()
{
    // arguments after the program, separated by '|'.
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("problem");

    const QString vite = QStringLiteral("http://localhost:5173/");
    QTest::newRow("off") << "" << "" << "" << "";
    QTest::newRow("other options only") << "--self-test" << "" << "" << "";
    QTest::newRow("option with =") << "--dev-url=http://localhost:5173/" << "" << vite << "";
    QTest::newRow("option and value") << "--self-test|--dev-url|http://localhost:5173/" << "" << vite << "";
    QTest::newRow("variable") << "" << vite << vite << "";
    // Spaces around the variable's value are dropped before it is judged.
    QTest::newRow("variable with spaces") << "" << " http://localhost:5173/ " << vite << "";
    QTest::newRow("option wins over the variable") << "--dev-url=http://127.0.0.1:3000/" << vite
                                                   << "http://127.0.0.1:3000/" << "";
    QTest::newRow("last option wins") << "--dev-url=http://127.0.0.1:1/|--dev-url=http://127.0.0.1:2/" << ""
                                      << "http://127.0.0.1:2/" << "";
    QTest::newRow("loopback range") << "--dev-url=http://127.1.2.3:8080/" << "" << "http://127.1.2.3:8080/" << "";
    QTest::newRow("IPv6 loopback") << "--dev-url=http://[::1]:5173/" << "" << "http://[::1]:5173/" << "";
    QTest::newRow("https") << "--dev-url=https://localhost:5173/app/" << "" << "https://localhost:5173/app/" << "";
    // A lone -- ends the options: what follows is neither used nor reported as a problem.
    QTest::newRow("not after --") << "--|--dev-url=http://localhost:5173/" << "" << "" << "";

    // The variable holds a good URL here, yet an option without its value is an error and does not
    // fall back to it.
    QTest::newRow("no value") << "--dev-url" << vite << "" << "--dev-url needs a URL";
    QTest::newRow("remote host") << "--dev-url=http://example.com:5173/" << "" << ""
                                 << "--dev-url: not an http(s) URL on this machine (localhost, 127.0.0.1 or [::1]): "
                                    "http://example.com:5173/";
    // The problem text starts with the source of the bad value, here the variable instead of the
    // option.
    QTest::newRow("remote host from the variable") << "" << "http://10.0.0.2:5173/" << ""
                                                   << "KAVRI_DEV_URL: not an http(s) URL on this machine (localhost, "
                                                      "127.0.0.1 or [::1]): http://10.0.0.2:5173/";
    // The whole host has to match; a test for the prefix "localhost" would let this one through.
    QTest::newRow("localhost as a prefix") << "--dev-url=http://localhost.evil.test/" << "" << ""
                                           << "--dev-url: not an http(s) URL on this machine (localhost, 127.0.0.1 "
                                              "or [::1]): http://localhost.evil.test/";
    QTest::newRow("file:") << "--dev-url=file:///tmp/index.html" << "" << ""
                           << "--dev-url: not an http(s) URL on this machine (localhost, 127.0.0.1 or [::1]): "
                              "file:///tmp/index.html";
    // As a URL this has the scheme "localhost" and the path "5173", so it is not http.
    QTest::newRow("no scheme") << "--dev-url=localhost:5173" << "" << ""
                               << "--dev-url: not an http(s) URL on this machine (localhost, 127.0.0.1 or [::1]): "
                                  "localhost:5173";
}

void TestDevServerSettings::settings()
{
    QFETCH(QString, arguments);
    QFETCH(QString, environment);
    QFETCH(QString, url);
    QFETCH(QString, problem);
    QStringList list{QStringLiteral("--dev-url=http://localhost:9/")}; // the program's own name
    // Splitting an empty string gives one empty element, so without this check "off" would pass an
    // extra empty argument.
    if (!arguments.isEmpty())
        list += arguments.split(QLatin1Char('|'));
    const Kavri::DevServerSettings settings = Kavri::devServerSettings(list, environment);
    QCOMPARE(settings.url, url.isEmpty() ? QUrl() : QUrl(url));
    QCOMPARE(settings.problem, problem);
}

QTEST_GUILESS_MAIN(TestDevServerSettings)
#include "tst_devserversettings.moc"
