// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The desktop services' pure rules: what the opener may hand to the
// desktop, and the theme read from a palette.
#include "services/openerrule.h"
#include "services/servicegrant.h"
#include "services/themerule.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using Kavri::OpenerScope;
using Kavri::OpenerVerdict;

// Each row goes straight into judgeUrl(), judgeFile() or themeFrom() and the returned value is
// compared, so no dispatcher or window is needed. initTestCase() builds one tree of files and
// links that the opener rows share, and no test here changes it.
class TestServiceRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void opener_data();
    void opener();
    void theme_data();
    void theme();
    void grantsAreNeverEmpty();

private:
    QTemporaryDir root;
    // The resolved path of docs/, put in place of {docs} in the rows. It stays empty on Windows,
    // where opener() skips its rows.
    QString docs;
};

// Runs once before the first test. A failure here keeps the other tests from running, so the rows
// may take the files and links for granted.
void TestServiceRules::initTestCase()
{
#ifdef Q_OS_WIN
    // The opener's rows are POSIX paths and symbolic links; a .lnk is no link.
    return;
#endif
    QVERIFY(root.isValid());
    // The scope is docs/; secret.txt beside it, docsx/ a name that starts alike.
    const QDir dir(root.path());
    QVERIFY(dir.mkpath(QStringLiteral("docs/sub")));
    QVERIFY(dir.mkpath(QStringLiteral("docsx")));
    for (const char *name : {"docs/a.txt", "docs/sub/b.txt", "secret.txt", "docsx/c.txt"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Resolved because the opener answers with the resolved target. If the temporary directory
    // were itself reached through a link, the expected URLs would not match.
    docs = QFileInfo(dir.filePath(QStringLiteral("docs"))).canonicalFilePath();
    // The first argument is the target, the second the new link's name. The link named out lies in
    // docs/ but leads to secret.txt beside it.
    QVERIFY(QFile::link(root.path() + QStringLiteral("/secret.txt"), docs + QStringLiteral("/out")));
    QVERIFY(QFile::link(docs + QStringLiteral("/a.txt"), docs + QStringLiteral("/in")));
    // Leads to the parent of docs/, so docs/up/secret.txt looks like a path inside and ends
    // outside.
    QVERIFY(QFile::link(root.path(), docs + QStringLiteral("/up")));
}

void TestServiceRules::opener_data()
{
    QTest::addColumn<bool>("isUrl");
    QTest::addColumn<QString>("given");   // {docs} stands for the docs directory
    QTest::addColumn<QString>("opened");  // {docs} likewise; empty when refused
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");

    // Stands for nothing expected: no code and message when the URL or path is allowed, no target
    // when it is refused. QString compares null and empty as equal.
    const QString no;
    QTest::newRow("declared host") << true << "https://example.com/a?b#c" << "https://example.com/a?b#c" << no << no;
    // QUrl writes hosts in lower case, so capitals neither miss the declared host nor show in the
    // target.
    QTest::newRow("host in capitals") << true << "https://EXAMPLE.com/" << "https://example.com/" << no << no;
    QTest::newRow("below a wildcard") << true << "https://a.kavri.test/" << "https://a.kavri.test/" << no << no;
    // *.kavri.test covers the hosts below kavri.test, not that name itself, which would need an
    // entry of its own.
    QTest::newRow("the wildcard's own host") << true << "https://kavri.test/" << no << "EACCES" << "host not allowed";
    QTest::newRow("other host") << true << "https://evil.example/" << no << "EACCES" << "host not allowed";
    // All before the @ is user info; the host is evil.example. A search for the declared name in
    // the text would be fooled.
    QTest::newRow("user info before another host") << true << "https://example.com@evil.example/" << no
                                                   << "EACCES" << "host not allowed";
    // Ends in example.com without being it or below it, so hosts must be compared whole.
    QTest::newRow("host ending alike") << true << "https://badexample.com/" << no << "EACCES" << "host not allowed";
    // A mailto: URL has no host, so the host list does not apply. The scope spells the scheme
    // MailTo, so this row also shows that case is ignored there.
    QTest::newRow("scheme without host") << true << "mailto:someone@example.com" << "mailto:someone@example.com" << no << no;
    QTest::newRow("undeclared scheme") << true << "http://example.com/" << no << "EACCES" << "scheme not allowed";
    QTest::newRow("javascript") << true << "javascript:alert(1)" << no << "EACCES" << "scheme not allowed";
    QTest::newRow("data") << true << "data:text/plain,x" << no << "EACCES" << "scheme not allowed";
    QTest::newRow("empty") << true << "" << no << "EINVAL" << "not a valid URL";
    QTest::newRow("relative") << true << "docs/a.txt" << no << "EINVAL" << "not a valid URL";
    QTest::newRow("not a URL") << true << "https://exa mple.com/" << no << "EINVAL" << "not a valid URL";
    // 20 characters and 40,000 more, with a scheme and host that are allowed, so the length alone
    // is the reason.
    QTest::newRow("huge") << true << "https://example.com/" + QString(40000, QLatin1Char('a')) << no << "E2BIG"
                          << "URL too long";
    QTest::newRow("file URL inside") << true << "file://{docs}/a.txt" << "file://{docs}/a.txt" << no << no;
    QTest::newRow("file URL with ..") << true << "file://{docs}/../secret.txt" << no << "EACCES" << "path not allowed";
    // %2e%2e is an encoded "..", which must be caught just like the plain one in the row above.
    QTest::newRow("file URL with encoded ..") << true << "file://{docs}/%2e%2e/secret.txt" << no << "EACCES"
                                              << "path not allowed";
    // The path is inside docs/, but the URL names a server, so the file would come from another
    // machine.
    QTest::newRow("file URL of another machine") << true << "file://server{docs}/a.txt" << no << "EACCES"
                                                 << "host not allowed";

    QTest::newRow("file inside") << false << "{docs}/a.txt" << "file://{docs}/a.txt" << no << no;
    QTest::newRow("file deeper") << false << "{docs}/sub/b.txt" << "file://{docs}/sub/b.txt" << no << no;
    QTest::newRow("the directory itself") << false << "{docs}" << "file://{docs}" << no << no;
    // The target is the file the link leads to, not the link: what was judged is what gets opened.
    QTest::newRow("link inside to inside") << false << "{docs}/in" << "file://{docs}/a.txt" << no << no;
    QTest::newRow("link inside to outside") << false << "{docs}/out" << no << "EACCES" << "path not allowed";
    QTest::newRow("through a linked directory") << false << "{docs}/up/secret.txt" << no << "EACCES" << "path not allowed";
    // This would lead back to docs/a.txt, which is allowed, yet it is refused: a dot segment is
    // turned away whatever it resolves to.
    QTest::newRow("dot dot") << false << "{docs}/sub/../a.txt" << no << "EACCES" << "path not allowed";
    QTest::newRow("dot") << false << "{docs}/./a.txt" << no << "EACCES" << "path not allowed";
    QTest::newRow("beside") << false << "{docs}/../secret.txt" << no << "EACCES" << "path not allowed";
    // {docs}x is the directory docsx. A plain comparison of starts would take it for a part of
    // docs, so the match must end at a separator.
    QTest::newRow("name starting alike") << false << "{docs}x/c.txt" << no << "EACCES" << "path not allowed";
    QTest::newRow("missing inside") << false << "{docs}/gone.txt" << no << "ENOENT" << "no such file";
    // Outside, the page learns nothing: not even that the file is not there.
    QTest::newRow("missing outside") << false << "{docs}x/gone.txt" << no << "EACCES" << "path not allowed";
    QTest::newRow("relative path") << false << "docs/a.txt" << no << "EINVAL" << "not an absolute path";
    QTest::newRow("empty path") << false << "" << no << "EINVAL" << "not an absolute path";
    // The file does not exist either, but the answer is E2BIG and not ENOENT, so the length is
    // judged first.
    QTest::newRow("huge path") << false << "{docs}/" + QString(40000, QLatin1Char('a')) << no << "E2BIG"
                               << "path too long";
}

void TestServiceRules::opener()
{
#ifdef Q_OS_WIN
    QSKIP("POSIX paths and symbolic links");
#endif
    QFETCH(bool, isUrl);
    QFETCH(QString, given);
    QFETCH(QString, opened);
    QFETCH(QString, code);
    QFETCH(QString, message);
    given.replace(QLatin1String("{docs}"), docs);
    opened.replace(QLatin1String("{docs}"), docs);
    // Schemes, hosts and directories, in that order. MailTo is in mixed case and the directory
    // ends in a slash, so the rows also show that a host application may write them so.
    const OpenerScope scope{{QStringLiteral("https"), QStringLiteral("MailTo"), QStringLiteral("file")},
                            {QStringLiteral("example.com"), QStringLiteral("*.kavri.test")},
                            {docs + QStringLiteral("/")}};
    const OpenerVerdict verdict = isUrl ? Kavri::judgeUrl(given, scope) : Kavri::judgeFile(given, scope);
    QCOMPARE(QString::fromStdString(verdict.code), code);
    QCOMPARE(QString::fromStdString(verdict.message), message);
    // The target is empty when refused, so a caller that ignored the code would still have nothing
    // to open.
    QCOMPARE(verdict.target.toString(), opened);

    // Nothing opens without a scope.
    QVERIFY(!(isUrl ? Kavri::judgeUrl(given, OpenerScope()) : Kavri::judgeFile(given, OpenerScope())).allowed());
}

void TestServiceRules::theme_data()
{
    QTest::addColumn<QColor>("window");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<int>("hint");
    QTest::addColumn<QString>("scheme");

    const QColor white(Qt::white), black(Qt::black);
    // With no word from the desktop, the palette's window and text colours decide.
    const int unknown = int(Kavri::SchemeHint::Unknown);
    QTest::newRow("light palette") << white << black << unknown << "light";
    QTest::newRow("dark palette") << QColor(0x20, 0x20, 0x24) << QColor(0xee, 0xee, 0xee) << unknown << "dark";
    // Saturated blue is darker than yellow text, though its red+green+blue sum is not.
    QTest::newRow("dark blue under yellow") << QColor(0, 0, 0xff) << QColor(0xc0, 0xc0, 0) << unknown << "dark";
    // By its colours this palette is light, as in the first row; the desktop's hint wins over
    // them. The next row is the reverse.
    QTest::newRow("the desktop says dark") << white << black << int(Kavri::SchemeHint::Dark) << "dark";
    QTest::newRow("the desktop says light") << black << white << int(Kavri::SchemeHint::Light) << "light";
}

// Builds a palette from the row's colours and compares the whole JSON text, so an extra member
// would fail it as well. The hint travels as an int and is cast back.
void TestServiceRules::theme()
{
    QFETCH(QColor, window);
    QFETCH(QColor, text);
    QFETCH(int, hint);
    QFETCH(QString, scheme);
    // This constructor derives the remaining colours from window, so the text colour has to be set
    // after it.
    QPalette palette(window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Highlight, QColor(0x12, 0x34, 0x56));
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    // The Accent role exists from Qt 6.6 on. Both roles get the same colour, so #123456 is
    // expected whichever of them is read.
    palette.setColor(QPalette::Accent, QColor(0x12, 0x34, 0x56));
#endif
    const json theme = Kavri::themeFrom(palette, Kavri::SchemeHint(hint));
    QCOMPARE(QString::fromStdString(theme.dump()),
             QStringLiteral("{\"accent\":\"#123456\",\"scheme\":\"%1\"}").arg(scheme));
}

// Even with no URL and no extra origins the list has one entry. With both, the application's URL
// comes first and the extra follows, each kept whole.
void TestServiceRules::grantsAreNeverEmpty()
{
    // An empty list would grant every document the bridge answers.
    QCOMPARE(Kavri::serviceOrigins(QUrl(), {}).size(), 1);
    const QUrl extra(QStringLiteral("https://help.example/"));
    QCOMPARE(Kavri::serviceOrigins(QUrl(QStringLiteral("qrc:/app.html")), {extra}),
             QList<QUrl>({QUrl(QStringLiteral("qrc:/app.html")), extra}));
}

// Makes a QCoreApplication only, so the test runs without a display; colours and palettes serve
// here as plain values.
QTEST_GUILESS_MAIN(TestServiceRules)
#include "tst_servicerules.moc"
