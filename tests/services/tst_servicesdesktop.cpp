// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The desktop services from a real page, with the real thing behind each:
// the X server's clipboard read and written by xclip, the palette changed,
// a program started for the opener, Qt's own file dialog and message box
// driven by the keyboard and pointer, and files dragged from another
// program onto the page with the pointer moved by xdotool.
#include <kavri/desktopservices.h>

#include "kavritest.h"
#include "pagescript.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <memory>

namespace {

// Where the stand-in for the desktop's opener writes what it was given.
QTemporaryDir *desktop = nullptr;

QString openedLog()
{
    QFile file(desktop->filePath(QStringLiteral("opened.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Qt Test runs the slots in the order they are declared, and all of them share one page. dialogs()
// has to stay after drop(): it checks that a reload clears the last drop, which shows something
// only if a drop came before. It also reloads the page the others use.
class TestServicesDesktop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void clipboard();
    void theme();
    void opener();
    void drop();
    void dialogs();

private:
    QVariant run(const QString &script) { return KavriTest::runScript(view->page(), script, 10000); }
    // What the page's call came to, as JSON text, once it has come.
    QString outcome(const char *name);
    QString pushed(const char *module);
    // Runs a program without blocking the event loop, which must serve the
    // clipboard and the drag meanwhile; gives its standard output.
    QString program(const QString &name, const QStringList &arguments, const QByteArray &input = QByteArray());
    template <typename Dialog>
    Dialog *showing() const;
    void waitForPage();

    std::unique_ptr<Kavri::WebEngineView> view;
    // This and dropModule point to modules that addDesktopServices() gave back; nothing here
    // deletes them.
    Kavri::DialogModule *dialog = nullptr;
    Kavri::DropModule *dropModule = nullptr;
    QTemporaryDir files;
    // The canonical path of files. Expected paths are compared as text, so a symbolic link in the
    // temporary folder's path would make them differ.
    QString dir;
    // A member rather than a local: a QProcess that is destroyed kills its program, and under X
    // the clipboard's contents come from the program that set them.
    std::unique_ptr<QProcess> clipboardOwner;
};

// Used after the first load and again after a reload. The flag it sets lives on the window object,
// so a reloaded page starts without it and the second wait is a real one.
void TestServicesDesktop::waitForPage()
{
    // typeof does not throw for a name that is not defined, so this can be asked while the page is
    // still loading; kavri.ready is looked at only once services is there.
    QTRY_VERIFY_WITH_TIMEOUT(run(QStringLiteral("typeof services === 'object' && kavri.ready.then ? 1 : 0")).toInt() == 1,
                             20000);
    // The client is up once the bridge answered it.
    run(QStringLiteral("kavri.ready.then(() => { window.up = true; })"));
    QTRY_VERIFY_WITH_TIMEOUT(run(QStringLiteral("window.up === true")).toBool(), 20000);
}

void TestServicesDesktop::initTestCase()
{
    // A skip in initTestCase() skips the whole class, so no test meets a missing tool halfway
    // through.
    for (const char *tool : {"xclip", "xdotool"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("needs %1").arg(QString::fromLatin1(tool))));
    }
    QVERIFY(files.isValid());
    dir = QFileInfo(files.path()).canonicalFilePath();
    // Opening for writing is enough to create them; the tests need only their names, so they stay
    // empty.
    for (const char *name : {"a.txt", "b.txt"}) {
        QFile file(dir + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    view = std::make_unique<Kavri::WebEngineView>(QUrl(QStringLiteral("qrc:/services/servicespage.html")));
    // opener() is written against this scope: https only, example.com only, and files under dir
    // only.
    const Kavri::DesktopServices services = Kavri::addDesktopServices(
        *view, Kavri::OpenerScope{{QStringLiteral("https")}, {QStringLiteral("example.com")}, {dir}});
    dialog = services.dialog;
    dropModule = services.drop;
    // The pointer's path in drop() counts on this place: it presses at x 1000, to the right of the
    // page, and lets go at 400,300, inside it.
    view->setGeometry(0, 0, 800, 600);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    waitForPage();
}

void TestServicesDesktop::cleanupTestCase()
{
    view.reset();
    // Null when clipboard() did not get as far as starting xclip.
    if (clipboardOwner) {
        clipboardOwner->kill();
        clipboardOwner->waitForFinished();
    }
}

// Polls the page's record for the call until it is neither missing nor "pending". The answer is
// JSON text, so a string keeps its quotes and a call without a result gives null. On a timeout the
// text in brackets matches no expected value, and so shows up in the failed comparison. Tests
// reuse a name such as openUrl, which works only if the page marks a new call as pending before
// run() returns.
QString TestServicesDesktop::outcome(const char *name)
{
    const QString script = QStringLiteral("JSON.stringify(outcomes[\"%1\"])").arg(QLatin1String(name));
    QString value;
    // Waits by running the event loop, which the page needs to make progress on its call.
    const bool done = QTest::qWaitFor([&] {
        value = run(script).toString();
        return !value.isEmpty() && value != QLatin1String("\"pending\"");
    }, 20000);
    return done ? value : QStringLiteral("(no answer)");
}

// An array of the data of one module's pushes, oldest first, and "[]" when there are none. It
// covers everything since the page loaded or a test last set pushes.length to 0.
QString TestServicesDesktop::pushed(const char *module)
{
    return run(QStringLiteral("JSON.stringify(pushes.filter(p => p.module === \"%1\").map(p => p.data))")
                   .arg(QLatin1String(module)))
        .toString();
}

// Failures come back as text in brackets, so the caller's QCOMPARE shows what went wrong. The exit
// code is not looked at. A program still running after 20 seconds is killed as process goes out of
// scope.
QString TestServicesDesktop::program(const QString &name, const QStringList &arguments, const QByteArray &input)
{
    QProcess process;
    process.start(name, arguments);
    if (!process.waitForStarted())
        return QStringLiteral("(did not start)");
    // Null, the default, means no input at all. An empty but non-null array still closes the
    // channel, which is how a program reading to the end of its input learns that there is no
    // more.
    if (!input.isNull()) {
        process.write(input);
        process.closeWriteChannel();
    }
    if (!QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, 20000))
        return QStringLiteral("(still running)");
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Waits up to 10 seconds for a visible modal dialog of the given type; a dialog of another type
// fails the cast and the wait goes on. Gives null on a timeout, even if a hidden one was found, so
// callers check before using it. The dialog is not the caller's to delete.
template <typename Dialog>
Dialog *TestServicesDesktop::showing() const
{
    Dialog *found = nullptr;
    const bool shown = QTest::qWaitFor([&found] {
        found = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        return found && found->isVisible();
    }, 10000);
    return shown ? found : nullptr;
}

void TestServicesDesktop::clipboard()
{
    const QStringList out{QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")};
    // The page writes; another program reads the X server's clipboard.
    run(QStringLiteral("services.writeText('from the page \\u2713')"));
    QCOMPARE(outcome("writeText"), QStringLiteral("null"));
    // xclip asks this very process for the text, so it can finish only because program() keeps the
    // event loop running.
    QCOMPARE(program(QStringLiteral("xclip"), out), QStringLiteral("from the page \u2713"));
    // Only contains: pushes has not been emptied yet, so earlier entries may stand beside this
    // one.
    QTRY_VERIFY(pushed("clipboard").contains(QLatin1String("{\"html\":false,\"text\":true}")));

    run(QStringLiteral("services.writeHtml('<b>bold</b> words')"));
    QCOMPARE(outcome("writeHtml"), QStringLiteral("null"));
    // Asks for the text/html form by name; without -t, as below, xclip gets the plain text, which
    // is the same words with the tags gone.
    QCOMPARE(program(QStringLiteral("xclip"), out + QStringList{QStringLiteral("-t"), QStringLiteral("text/html")}),
             QStringLiteral("<b>bold</b> words"));
    QCOMPARE(program(QStringLiteral("xclip"), out), QStringLiteral("bold words"));

    // Another program writes; the page is told, without the contents, and reads it.
    run(QStringLiteral("pushes.length = 0"));
    clipboardOwner = std::make_unique<QProcess>();
    clipboardOwner->start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                    QStringLiteral("-i")});
    QVERIFY(clipboardOwner->waitForStarted());
    clipboardOwner->write("from xclip");
    clipboardOwner->closeWriteChannel();
    // An exact match, as pushes was emptied just before: one push, saying which forms there are
    // but not the text itself.
    QTRY_COMPARE_WITH_TIMEOUT(pushed("clipboard"), QStringLiteral("[{\"html\":false,\"text\":true}]"), 10000);
    run(QStringLiteral("services.readText()"));
    QCOMPARE(outcome("readText"), QStringLiteral("\"from xclip\""));
    run(QStringLiteral("services.readHtml()"));
    // No HTML on the clipboard is an answer of null, not an error.
    QCOMPARE(outcome("readHtml"), QStringLiteral("null"));

    // Too much is refused, and the clipboard keeps what it had.
    run(QStringLiteral("services.writeHuge(%1)").arg(Kavri::ClipboardModule::MaxBytes + 1));
    QCOMPARE(outcome("writeHuge"), QStringLiteral("{\"code\":\"E2BIG\",\"error\":\"text too large\"}"));
    QCOMPARE(program(QStringLiteral("xclip"), out), QStringLiteral("from xclip"));
}

void TestServicesDesktop::theme()
{
    // Kept to put back at the end, which also gives the change from dark to light.
    const QPalette before = QApplication::palette();
    run(QStringLiteral("pushes.length = 0"));
    // Qt works out the other colours from this one; the text and highlight colours are then set by
    // hand.
    QPalette dark(QColor(0x20, 0x20, 0x24));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    // The accent role exists from Qt 6.6 on. It gets the same colour as the highlight, so the
    // expected answer is the same with either version: 0x3d, 0xae, 0xe9 becomes #3daee9.
    dark.setColor(QPalette::Accent, QColor(0x3d, 0xae, 0xe9));
#endif
    QApplication::setPalette(dark);
    QTRY_COMPARE(pushed("theme"), QStringLiteral("[{\"accent\":\"#3daee9\",\"scheme\":\"dark\"}]"));
    run(QStringLiteral("services.theme()"));
    QCOMPARE(outcome("theme"), QStringLiteral("\"dark #3daee9\""));
    // The same look again is no change.
    QApplication::setPalette(dark);
    QApplication::setPalette(before);
    // Two in all: one for dark and one for the return to light. A push for the repeated dark
    // palette would make it three.
    QTRY_COMPARE(run(QStringLiteral("pushes.filter(p => p.module === 'theme').length")).toInt(), 2);
    // Only the end is compared, since the accent of the original palette depends on the desktop.
    QVERIFY(pushed("theme").endsWith(QLatin1String("\"scheme\":\"light\"}]")));
}

void TestServicesDesktop::opener()
{
    run(QStringLiteral("services.openUrl('https://example.com/notes?id=1')"));
    QCOMPARE(outcome("openUrl"), QStringLiteral("null"));
    // Polled, because the page can have its answer before the started script has written its line.
    QTRY_COMPARE_WITH_TIMEOUT(openedLog(), QStringLiteral("https://example.com/notes?id=1\n"), 10000);
    run(QStringLiteral("services.openFile('%1/a.txt')").arg(dir));
    QCOMPARE(outcome("openFile"), QStringLiteral("null"));
    QTRY_VERIFY_WITH_TIMEOUT(openedLog().endsWith(QStringLiteral("file://%1/a.txt\n").arg(dir)), 10000);

    // Outside the scope: a clear answer, and nothing starts.
    const QString before = openedLog();
    // Each refusal breaks one rule: here the host is allowed and the scheme is not, and in the
    // next the other way round.
    run(QStringLiteral("services.openUrl('http://example.com/')"));
    QCOMPARE(outcome("openUrl"), QStringLiteral("{\"code\":\"EACCES\",\"error\":\"scheme not allowed\"}"));
    run(QStringLiteral("services.openUrl('https://example.org/')"));
    QCOMPARE(outcome("openUrl"), QStringLiteral("{\"code\":\"EACCES\",\"error\":\"host not allowed\"}"));
    // As text this path begins with the allowed folder, but it names a file above it, so comparing
    // beginnings would let it through.
    run(QStringLiteral("services.openFile('%1/../a.txt')").arg(dir));
    QCOMPARE(outcome("openFile"), QStringLiteral("{\"code\":\"EACCES\",\"error\":\"path not allowed\"}"));
    run(QStringLiteral("services.openFile('/etc/passwd')"));
    QCOMPARE(outcome("openFile"), QStringLiteral("{\"code\":\"EACCES\",\"error\":\"path not allowed\"}"));
    // That nothing happens can only be seen by waiting: this gives a program started by mistake
    // time to write to the log.
    QTest::qWait(300);
    QCOMPARE(openedLog(), before);
}

void TestServicesDesktop::drop()
{
    run(QStringLiteral("pushes.length = 0"));
    const QString a = dir + QStringLiteral("/a.txt");
    const QString b = dir + QStringLiteral("/b.txt");
    QProcess source;
    source.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Built beside this test.
    source.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kavri_dragsource"),
                 {QStringLiteral("900"), QStringLiteral("100"), a, b});
    QVERIFY(source.waitForStarted());
    QByteArray said;
    // Output can arrive in pieces, so each poll adds what is new and searches all of it.
    QTRY_VERIFY_WITH_TIMEOUT((said += source.readAllStandardOutput()).contains("shown"), 10000);
    QTest::qWait(300);
    // Press in the other program, move onto the page in steps, let go there.
    const QString drag = QStringLiteral(
        "xdotool mousemove 1000 200 && sleep 0.2 && xdotool mousedown 1 && sleep 0.2 && "
        "for x in 980 940 880 820 760 700 600 500 400; do xdotool mousemove $x 300; sleep 0.1; done && "
        "sleep 0.3 && xdotool mouseup 1");
    // The moves go in steps because a drag begins only after the pointer has travelled some way,
    // and the page must see it move over it before the release. program() keeps the event loop
    // running, so the page can answer the drag meanwhile.
    QCOMPARE(program(QStringLiteral("sh"), {QStringLiteral("-c"), drag}), QString());
    const QString paths = QStringLiteral("{\"paths\":[\"%1\",\"%2\"]}").arg(a, b);
    QTRY_COMPARE_WITH_TIMEOUT(pushed("drop"), QStringLiteral("[%1]").arg(paths), 10000);
    // The page itself got the files, by name only.
    QTRY_COMPARE(run(QStringLiteral("JSON.stringify(pageDrops)")).toString(),
                 QStringLiteral("[[\"a.txt\",\"b.txt\"]]"));
    run(QStringLiteral("services.dropped()"));
    QCOMPARE(outcome("dropped"), QStringLiteral("[\"%1\",\"%2\"]").arg(a, b));
    QCOMPARE(dropModule->lastDrop(), QStringList({a, b}));
    // The other program does not end by itself here, so it is stopped once the drop has been
    // checked.
    source.kill();
    source.waitForFinished();
}

void TestServicesDesktop::dialogs()
{
    // Qt's file dialog, answered by the keyboard and its own button.
    run(QStringLiteral("services.openDialog('%1')").arg(dir));
    auto *files = showing<QFileDialog>();
    QVERIFY(files);
    // The name Qt gives the field in its own file dialog. A native dialog has no such child, which
    // is why main() turns those off.
    auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("b.txt"));
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(outcome("openDialog"), QStringLiteral("[\"%1/b.txt\"]").arg(dir));

    run(QStringLiteral("services.confirm()"));
    auto *box = showing<QMessageBox>();
    QVERIFY(box);
    QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    QCOMPARE(outcome("confirm"), QStringLiteral("true"));

    // The document goes while its dialog is open: the dialog goes with it,
    // and so does the last drop.
    run(QStringLiteral("services.folderDialog()"));
    // A QPointer, because the reload deletes the dialog: it turns null then, where a plain pointer
    // would dangle.
    QPointer<QFileDialog> folder = showing<QFileDialog>();
    QVERIFY(folder);
    view->reload();
    QTRY_VERIFY_WITH_TIMEOUT(folder.isNull(), 10000);
    QVERIFY(!dialog->isShowing());
    // The reload has thrown away the old page's scripts and outcomes, so the new page must be up
    // before it is asked anything.
    waitForPage();
    QVERIFY(dropModule->lastDrop().isEmpty());
    run(QStringLiteral("services.dropped()"));
    QCOMPARE(outcome("dropped"), QStringLiteral("[]"));
}

int main(int argc, char **argv)
{
    // The desktop's opener: a stand-in that notes what it is asked to open.
    QTemporaryDir bin;
    // bin is declared before the test object, so the folder is there for as long as the tests read
    // the log.
    desktop = &bin;
    {
        QFile opener(bin.filePath(QStringLiteral("xdg-open")));
        if (!opener.open(QIODevice::WriteOnly))
            return 1;
        // The script finds its own folder from $0, so the log lands in bin, where openedLog()
        // looks. It appends one line for each call, holding the first argument.
        opener.write("#!/bin/sh\necho \"$1\" >> \"$(dirname \"$0\")/opened.log\"\n");
        opener.close();
        opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    qputenv("PATH", bin.path().toLocal8Bit() + ':' + qgetenv("PATH"));
    qputenv("BROWSER", bin.filePath(QStringLiteral("xdg-open")).toLocal8Bit());
    KavriTest::prepareWebEngine();
    QApplication app(argc, argv);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // Made after the application and so destroyed before it, as no widget may outlive
    // QApplication.
    TestServicesDesktop tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_servicesdesktop.moc"
