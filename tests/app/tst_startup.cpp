// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Start-ups, each in a process of its own (startupprobe): the steps a
// hand-written main() takes late or not at all are told in one line on
// standard error and, where the window would be blank, in the fallback;
// Kavri::Application takes them in order, writes the page's types without a
// window, ends with its last window (DevTools open or not), and shows a page
// that sets no background as a browser does, as the X server shows it.
#include "kavritest.h"

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

class TestStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startup_data();
    void startup();
};

void TestStartup::startup_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Patterns every one of which must match; a leading '!' must not.
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QStringList>("output");
    QTest::addColumn<int>("status");

    QTest::newRow("registerScheme after the default profile")
        << QStringList{QStringLiteral("profile-first")}
        << QStringList{QStringLiteral("^kavri: AppScheme::registerScheme\\(\\) came too late, once the web engine had "
                                      "started \\(a profile or view came first\\): kavri://app/ will not load"),
                       QStringLiteral("^kavri: kavri://app/index.html cannot load: kavri://app/ is not registered")}
        << QStringList{QStringLiteral("^fallback: kavri://app/index.html cannot load: the application did not register "
                                      "kavri://app/")}
        << 0;
    // The bulk scheme cannot be had any more: said once, and large texts still arrive whole.
    QTest::newRow("default profile before the first view")
        << QStringList{QStringLiteral("bulk-late")}
        << QStringList{QStringLiteral("^kavri: the web engine started before Kavri could register kavri-bulk \\(a "
                                      "profile, such as QWebEngineProfile::defaultProfile\\(\\), came before the first "
                                      "view\\): large replies and pushes take the channel, slower; make "
                                      "Kavri::Application, or call Kavri::AppScheme::registerScheme\\(\\) first"),
                       QStringLiteral("!before the first view[\\s\\S]*before the first view")}
        << QStringList{QStringLiteral("^large texts: reply whole, push whole$")} << 0;
    QTest::newRow("no registerScheme")
        << QStringList{QStringLiteral("no-scheme")}
        << QStringList{QStringLiteral("^kavri: kavri://app/index.html cannot load: kavri://app/ is not registered; call "
                                      "Kavri::AppScheme::registerScheme\\(\\) before the QApplication"),
                       QStringLiteral("!registerScheme\\(\\) came too late")}
        << QStringList{QStringLiteral("^fallback: kavri://app/index.html cannot load")}
        << 0;
    QTest::newRow("Application after a QApplication")
        << QStringList{QStringLiteral("after-qapplication")}
        << QStringList{QStringLiteral("^kavri: Kavri::Application was made after the QApplication: ")}
        << QStringList() << 0;
    QTest::newRow("dev URL refused")
        << QStringList{QStringLiteral("plain"), QStringLiteral("--dev-url=http://example.com/")}
        << QStringList{QStringLiteral("^kavri: dev server not used: .*example\\.com"), QStringLiteral("!cannot load")}
        << QStringList() << 0;
    QTest::newRow("in order: nothing to tell")
        << QStringList{QStringLiteral("plain")} << QStringList{QStringLiteral("!^kavri: ")} << QStringList() << 0;
    QTest::newRow("last window closed, DevTools open")
        << QStringList{QStringLiteral("close-window"), QStringLiteral("--dev-url=http://127.0.0.1:9/")}
        << QStringList() << QStringList{QStringLiteral("^windows: 2$"), QStringLiteral("!still running")} << 0;
    // The build's run: the types of the modules every view gets, and no window.
    QTest::newRow("page types written")
        << QStringList{QStringLiteral("plain"), QStringLiteral("--kavri-write-types=@DIR@/types.d.ts")}
        << QStringList{QStringLiteral("!^kavri: ")} << QStringList{QStringLiteral("!started")} << 0;
    QTest::newRow("a page without a background, the view as the window")
        << QStringList{QStringLiteral("screen")} << QStringList{QStringLiteral("!^kavri: ")}
        << QStringList{QStringLiteral("^screen: #ffffff$")} << 0;
}

void TestStartup::startup()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, errors);
    QFETCH(QStringList, output);
    QFETCH(int, status);
    if (arguments.first() == QLatin1String("screen") && QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty())
        QSKIP("the screen check needs ImageMagick's import");

    QTemporaryDir dir;
    arguments.replaceInStrings(QStringLiteral("@DIR@"), dir.path());
    QProcess probe;
    probe.start(QCoreApplication::applicationDirPath() + QStringLiteral("/startupprobe"), arguments);
    QVERIFY(probe.waitForFinished(60000));
    const QString err = QString::fromUtf8(probe.readAllStandardError());
    const QString out = QString::fromUtf8(probe.readAllStandardOutput());
    const auto check = [](const QStringList &patterns, const QString &text, const char *stream) {
        for (QString pattern : patterns) {
            const bool absent = pattern.startsWith(QLatin1Char('!'));
            if (absent)
                pattern.remove(0, 1);
            const bool found = QRegularExpression(pattern, QRegularExpression::MultilineOption).match(text).hasMatch();
            if (found == absent) {
                qWarning().noquote() << stream << (absent ? "has" : "lacks") << pattern << "in:\n" << text;
                return false;
            }
        }
        return true;
    };
    QVERIFY(check(errors, err, "standard error"));
    QVERIFY(check(output, out, "standard output"));
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.exitCode(), status);
    if (arguments.join(QLatin1Char(' ')).contains(QLatin1String("--kavri-write-types="))) {
        QFile types(dir.filePath(QStringLiteral("types.d.ts")));
        QVERIFY(types.open(QIODevice::ReadOnly));
        const QByteArray declared = types.readAll();
        QVERIFY2(declared.contains("\"probe\"") && declared.contains("\"ping\""), declared.constData());
    }
}

KAVRI_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
