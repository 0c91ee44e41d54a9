// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The desktop services at the dispatcher, without a web engine: to whom
// each is granted, what bad input is answered, and Qt's own dialogs driven
// by the keyboard and pointer, closing when their document goes.
#include <kavri/clipboardmodule.h>
#include <kavri/dialogmodule.h>
#ifdef KAVRI_TEST_DROP
#include <kavri/dropmodule.h>
#endif
#include <kavri/openermodule.h>
#include <kavri/thememodule.h>

#include "bridge/webeventdispatch.h"
#include "services/servicegrant.h"

#include "kavritest.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <functional>
#include <memory>

namespace {

// The document each test starts with: init() begins it and add() grants modules to it alone. Its
// qrc: scheme has no host, so another qrc: page counts as the same origin.
const QUrl App(QStringLiteral("qrc:/app/index.html"));
// Granted in grants() alone, beside App. It has the default port, 443, which is what the row on
// port 8443 differs from.
const QUrl Help(QStringLiteral("https://help.example/index.html"));
const QUrl Other(QStringLiteral("https://other.example/index.html"));
// The start of the reply: the module and event named come after it.
const QString NoModule = QStringLiteral("{\"code\":\"unknown-module\",\"error\":\"can't find module handler\",");
// A whole reply, unlike NoModule. It names no module, since the bridge turns the document away
// whatever was asked for.
const QString Refused = QStringLiteral("{\"code\":\"origin-not-allowed\",\"error\":\"origin not allowed\"}");

// Builds the message as the page would send it. A null data leaves the member out altogether, so
// request("theme", "get") carries just the module and event names, while an empty object would
// still be sent.
QString request(const char *module, const char *event, const json &data = json())
{
    json envelope{{"module", module}, {"event", event}};
    if (!data.is_null())
        envelope["data"] = data;
    return QString::fromStdString(envelope.dump());
}

// Rows carry this as an int column and grants() casts it back, so the enum needs no metatype. Each
// value has a case in make(), probe() and granted(); a new service needs one in all three and an
// entry in grants_data().
enum Service { Dialog, Clipboard, Opener, Drop, Theme };

// Makes a fresh module that the caller must hand on, as grants() does to the dispatcher with
// ViewOwns. It returns null for Drop when KAVRI_TEST_DROP is not defined; grants_data() makes no
// Drop row then, so the null is not passed on.
Kavri::EventModule *make(Service service)
{
    switch (service) {
    case Dialog:
        return new Kavri::DialogModule(nullptr);
    case Clipboard:
        return new Kavri::ClipboardModule;
    case Opener:
        // An empty scope allows no scheme, so the opener refuses the probe's URL itself. That
        // refusal proves the request got through to the module, and no browser opens.
        return new Kavri::OpenerModule(Kavri::OpenerScope());
    case Drop:
#ifdef KAVRI_TEST_DROP
        return new Kavri::DropModule(nullptr);
#else
        return nullptr;
#endif
    case Theme:
        return new Kavri::ThemeModule;
    }
    return nullptr;
}

// A request each service answers without showing or opening anything, and
// the start of its answer when granted.
QString probe(Service service)
{
    switch (service) {
    case Dialog:
        // "loud" is no kind of message, so a granted page gets bad-data back instead of a message
        // box that would wait for a click.
        return request("dialog", "message", {{"kind", "loud"}, {"text", "x"}});
    case Clipboard:
        return request("clipboard", "formats");
    case Opener:
        return request("opener", "url", {{"url", "https://example.com/"}});
    case Drop:
        return request("drop", "paths");
    case Theme:
        return request("theme", "get");
    }
    return QString();
}

// The answer that shows the request reached the module, even where that answer is an error. Each
// text belongs to the request probe() makes for the same service, so change the two together. They
// are compared as a start, because some replies go on with values that differ between machines.
QString granted(Service service)
{
    switch (service) {
    case Dialog:
        // Cut off before the list of accepted kinds, so a new kind does not break the rows.
        return QStringLiteral("{\"code\":\"bad-data\",\"error\":\"bad data: /kind: expected one of");
    case Clipboard:
        return QStringLiteral("{\"data\":{\"html\":");
    case Opener:
        return QStringLiteral("{\"code\":\"EACCES\",\"error\":\"scheme not allowed\"}");
    case Drop:
        return QStringLiteral("{\"data\":[]}");
    case Theme:
        // Cut off after the # because the accent colour comes from the desktop the test runs on.
        return QStringLiteral("{\"data\":{\"accent\":\"#");
    }
    return QString();
}

} // namespace

// Requests go in as JSON text through msgToQt(). An answer that is ready comes back from that call
// and is compared there. A dialog's answer cannot be ready, so the call returns {"deferred":1} and
// the result arrives later through the replyToWeb signal, which a QSignalSpy collects while the
// test drives the dialog. Qt Test calls init() and cleanup() around each data row, so no row sees
// another's dispatcher or dialog.
class TestServiceGrants : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void grants_data();
    void grants();
    void badInput_data();
    void badInput();
    void fileDialogAnswersTheChoice_data();
    void fileDialogAnswersTheChoice();
    void messageBoxAnswersTheButton_data();
    void messageBoxAnswersTheButton();
    void dialogClosesWhenNobodyWaits_data();
    void dialogClosesWhenNobodyWaits();
    void oneDialogAtATime();

private:
    // The dispatcher takes the module over, so callers pass a new one and keep no claim to it. The
    // list names App alone: a document of another origin would not find the module.
    void add(Kavri::EventModule *module) { dispatcher->addEventModule(module, Kavri::Ownership::ViewOwns, {App}); }
    // Inside the template Dialog is the widget type asked for, and hides the enumerator of the
    // same name.
    template <typename Dialog>
    Dialog *showing() const;

    std::unique_ptr<Kavri::WebEventDispatch> dispatcher;
    // Borrowed from the dispatcher, which owns the module. It must not be used once dispatcher has
    // been reset; init() points it at the new module.
    Kavri::DialogModule *dialogs = nullptr;
};

// The fresh dispatcher matters to the expected replies: deferred requests are numbered from 1 in
// each row, and the tests compare with {"deferred":1} literally. A document must have begun before
// a page can ask for anything, here one the bridge allows.
void TestServiceGrants::init()
{
    dispatcher = std::make_unique<Kavri::WebEventDispatch>(nullptr);
    dispatcher->documents().begin(App, true);
    dialogs = new Kavri::DialogModule(nullptr);
    add(dialogs);
}

// Runs after a failed row too. Dropping the dispatcher takes the modules and any dialog still open
// with it, and the wait makes sure that dialog is gone before the next row's showing() could find
// it. A test that has already reset the dispatcher loses nothing by the second reset.
void TestServiceGrants::cleanup()
{
    dispatcher.reset();
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

// Waits until the active modal widget is a Dialog and visible, and returns it without giving up
// ownership. A modal widget of another class casts to null, so the wait goes on until it times
// out. Callers must check for null before they use the result.
template <typename Dialog>
Dialog *TestServiceGrants::showing() const
{
    Dialog *found = nullptr;
    // Shown with open(): the event loop runs, as for the page.
    const bool shown = QTest::qWaitFor([&found] {
        found = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        return found && found->isVisible();
    });
    // After a timeout found may still hold a dialog that never became visible, so it is not
    // returned.
    return shown ? found : nullptr;
}

// Makes seven rows for each service: three that must reach the module, three that must not find
// it, and one the bridge refuses first. With Drop that is 35 rows, without it 28.
void TestServiceGrants::grants_data()
{
    QTest::addColumn<int>("service");
    QTest::addColumn<QUrl>("document");
    QTest::addColumn<bool>("bridgeAllows");
    QTest::addColumn<QString>("reply"); // the start of the reply

    const struct
    {
        Service service;
        const char *name;
    } services[] = {{Dialog, "dialog"}, {Clipboard, "clipboard"}, {Opener, "opener"}, {Drop, "drop"}, {Theme, "theme"}};
    for (const auto &s : services) {
#ifndef KAVRI_TEST_DROP
        if (s.service == Drop)
            continue; // the view's drops need a web engine
#endif
        const QString answer = granted(s.service);
        QTest::addRow("%s: the application's document", s.name) << int(s.service) << App << true << answer;
        // Differs from App in its path alone, which shows that a grant goes by origin and not by
        // the whole URL.
        QTest::addRow("%s: another document of the application's origin", s.name)
            << int(s.service) << QUrl(QStringLiteral("qrc:/other/page.html")) << true << answer;
        QTest::addRow("%s: an origin the host granted it", s.name) << int(s.service) << Help << true << answer;
        QTest::addRow("%s: an origin the bridge allows, not granted", s.name)
            << int(s.service) << Other << true << NoModule;
        // The port is part of an origin: 8443 is not the 443 that Help has by default, so the same
        // host is not enough.
        QTest::addRow("%s: the granted host on another port", s.name)
            << int(s.service) << QUrl(QStringLiteral("https://help.example:8443/")) << true << NoModule;
        // A data: URL has an opaque origin, which can match no entry in the list.
        QTest::addRow("%s: a document without an origin", s.name)
            << int(s.service) << QUrl(QStringLiteral("data:text/html,x")) << true << NoModule;
        // App is on the module's list, yet the reply is Refused: the bridge's decision comes
        // before any grant and is not overruled by one.
        QTest::addRow("%s: a document the bridge refuses", s.name) << int(s.service) << App << false << Refused;
    }
}

// Adds one module with its origins, makes the row's document the current one and sends the probe.
// For Dialog, init() has already added a module for App alone, so the Help row can pass only
// through the one added here.
void TestServiceGrants::grants()
{
    QFETCH(int, service);
    QFETCH(QUrl, document);
    QFETCH(bool, bridgeAllows);
    QFETCH(QString, reply);
    // As addTo() grants it, with the help pages added by the host.
    const QList<QUrl> origins = Kavri::serviceOrigins(App, {Help});
    dispatcher->addEventModule(make(Service(service)), Kavri::Ownership::ViewOwns,
                              std::vector<QUrl>(origins.begin(), origins.end()));
    // Takes the place of the document init() began. The module was added while App was current, so
    // the row shows that the grant is judged by the document that asks.
    dispatcher->documents().begin(document, bridgeAllows);
    const QString answer = dispatcher->msgToQt(probe(Service(service)));
    // Compares the start alone, and prints the whole answer when it does not fit.
    QVERIFY2(answer.startsWith(reply), qPrintable(answer));
    QVERIFY(!QApplication::activeModalWidget());
}

void TestServiceGrants::badInput_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("reply");

    // One byte over the limit, the smallest size that must be refused. Each x is one byte in
    // UTF-8, so characters and bytes agree.
    const std::string huge(Kavri::ClipboardModule::MaxBytes + 1, 'x');
    QTest::newRow("clipboard: huge text") << request("clipboard", "write-text", {{"text", huge}})
                                          << "{\"code\":\"E2BIG\",\"error\":\"text too large\"}";
    QTest::newRow("clipboard: huge HTML") << request("clipboard", "write-html", {{"html", huge}})
                                          << "{\"code\":\"E2BIG\",\"error\":\"text too large\"}";
    // The HTML is small and just the plain text beside it is too large, so a check on the html
    // member alone would let this through.
    QTest::newRow("clipboard: huge plain form of HTML")
        << request("clipboard", "write-html", {{"html", "<b>x</b>"}, {"text", huge}})
        << "{\"code\":\"E2BIG\",\"error\":\"text too large\"}";
    QTest::newRow("clipboard: text not a string") << request("clipboard", "write-text", {{"text", 5}})
                                                  << "{\"code\":\"bad-data\",\"error\":\"bad data: /text: expected string, got number\"}";
    QTest::newRow("dialog: huge message") << request("dialog", "message", {{"kind", "info"}, {"text", huge}})
                                          << "{\"code\":\"E2BIG\",\"error\":\"text too large\"}";
    QTest::newRow("dialog: huge title") << request("dialog", "open", {{"title", huge}})
                                        << "{\"code\":\"E2BIG\",\"error\":\"text too large\"}";
    // The same well-formed filter 65 times, so their number is all that can be wrong.
    QTest::newRow("dialog: too many filters")
        << request("dialog", "save", {{"filters", std::vector<std::string>(65, "Text (*.txt)")}})
        << "{\"code\":\"EINVAL\",\"error\":\"too many filters\"}";
    QTest::newRow("opener: outside its directory") << request("opener", "file", {{"path", "/etc/passwd"}})
                                                   << "{\"code\":\"EACCES\",\"error\":\"path not allowed\"}";
    QTest::newRow("opener: undeclared scheme") << request("opener", "url", {{"url", "javascript:alert(1)"}})
                                               << "{\"code\":\"EACCES\",\"error\":\"scheme not allowed\"}";
}

// Each row must be answered at once with exactly the given error and leave no trace. init() has
// added the dialog module; the other two are added here.
void TestServiceGrants::badInput()
{
    // Holds the finished message and hides the helper function request() in this test.
    QFETCH(QString, request);
    QFETCH(QString, reply);
    add(new Kavri::ClipboardModule);
    // The scope lists schemes, then hosts, then directories: https, no host, and the temporary
    // directory. The path and the javascript: URL in the rows are both outside it.
    add(new Kavri::OpenerModule(Kavri::OpenerScope{{QStringLiteral("https")}, {}, {QDir::tempPath()}}));
    // A known text to look for afterwards; a write that went through before or despite the error
    // would replace it.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QCOMPARE(dispatcher->msgToQt(request), reply);
    // Nothing else: no dialog, the clipboard as it was.
    QTest::qWait(50);
    // Looked at after the wait, when the event loop has had time to show a dialog opened late.
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

void TestServiceGrants::fileDialogAnswersTheChoice_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("typed"); // into the name field, then Return; empty: Escape
    // The data member expected in the reply, as JSON text, with @ for the temporary directory.
    // Empty means a reply with no data member. Opening answers an array, so cancelling gives [],
    // while saving and choosing a folder answer one string and, when cancelled, nothing.
    QTest::addColumn<QString>("answer");

    QTest::newRow("open a file") << "open" << "a.txt" << "[\"@/a.txt\"]";
    // "open-several" is this table's own word: the test sends "open" with multiple set to true.
    QTest::newRow("open several") << "open-several" << "a.txt b.txt" << "[\"@/a.txt\",\"@/b.txt\"]";
    QTest::newRow("open, cancelled") << "open" << "" << "[]";
    QTest::newRow("save as") << "save" << "new.txt" << "\"@/new.txt\"";
    QTest::newRow("save, cancelled") << "save" << "" << "";
    QTest::newRow("a folder") << "folder" << "sub" << "\"@/sub\"";
    QTest::newRow("folder, cancelled") << "folder" << "" << "";
}

// Asks for a dialog, makes the row's choice in it with mouse and keys, and compares the deferred
// reply. The files must exist before the request, because opening accepts existing ones and the
// list is searched for them by name.
void TestServiceGrants::fileDialogAnswersTheChoice()
{
    QFETCH(QString, event);
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The temporary directory may be reached through a symbolic link. The resolved path is given
    // to the dialog and expected in the answer, so the two can be compared as text.
    const QString path = QFileInfo(dir.path()).canonicalFilePath();
    QVERIFY(QDir(path).mkdir(QStringLiteral("sub")));
    for (const char *name : {"a.txt", "b.txt"}) {
        QFile file(path + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Set up before the request so that a reply sent too early is counted as well.
    QSignalSpy answers(dispatcher.get(), &Kavri::WebEventDispatch::replyToWeb);
    json data{{"title", "Pick"}, {"directory", path.toStdString()}};
    const bool several = event == QLatin1String("open-several");
    if (several) {
        data["multiple"] = true;
        event = QStringLiteral("open");
    }
    QCOMPARE(dispatcher->msgToQt(request("dialog", event.toLatin1().constData(), data)),
             QStringLiteral("{\"deferred\":1}"));
    auto *dialog = showing<QFileDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Pick"));
    // The test needs Qt's own widgets inside the dialog. Either the option says so or a line edit
    // among its children proves it.
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog) || !dialog->findChildren<QLineEdit *>().isEmpty());
    QCOMPARE(answers.size(), 0);
    if (typed.isEmpty()) {
        QTest::keyClick(dialog, Qt::Key_Escape);
    } else {
        // fileNameEdit, listView and buttonBox are object names inside Qt's own file dialog. If a
        // Qt version renames one, the null check after the lookup fails here.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        if (several) {
            // Picked in the list with Ctrl held, as a user picks several.
            auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
            QVERIFY(list);
            for (const QString &file : typed.split(QLatin1Char(' '))) {
                // Declared outside the macro because QTRY_VERIFY evaluates its expression again
                // and again: each try searches the rows under the list's root and stores the
                // result here, until the file has been read in.
                QModelIndex index;
                // The directory is read in the background.
                QTRY_VERIFY((index = list->model()->match(list->model()->index(0, 0, list->rootIndex()),
                                                          Qt::DisplayRole, file, 1, Qt::MatchExactly).value(0))
                                .isValid());
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, list->visualRect(index).center());
            }
        } else {
            name->setFocus();
            QTest::keyClicks(name, typed);
        }
        // The dialog's own button: Return may go to the completer's list.
        auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QVERIFY(box);
        // The button is found by its role, since its label changes with the kind of dialog. The
        // first button is a fallback for a box where none has the accept role.
        QAbstractButton *accept = box->buttons().first();
        for (QAbstractButton *button : box->buttons()) {
            if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
                accept = button;
        }
        // A click on a disabled button does nothing, and the dialog may enable it a little after
        // the choice.
        QTRY_VERIFY(accept->isEnabled());
        QTest::mouseClick(accept, Qt::LeftButton);
    }
    QTRY_COMPARE(answers.size(), 1);
    // The paths the desktop writes, as a JSON string's contents.
    const std::string native = json(QDir::toNativeSeparators(path + QLatin1Char('/')).toStdString()).dump();
    // dump() adds quotes and escapes backslashes, and the quotes are cut off again: for /tmp/x/ it
    // gives nine characters, and substr(1, 7) leaves the seven of the path. The path ends in its
    // separator, so "@/a.txt" becomes "/tmp/x/a.txt". Each @/ is replaced, which the row with two
    // files needs.
    answer.replace(QLatin1String("@/"), QString::fromStdString(native.substr(1, native.size() - 2)));
    const QString expected = answer.isEmpty() ? QStringLiteral("{\"deferred\":1}")
                                              : QStringLiteral("{\"data\":%1,\"deferred\":1}").arg(answer);
    QCOMPARE(answers.at(0).at(0).toString(), expected);
    // Waited for, since the module may let go of the dialog a little after it has replied.
    QTRY_VERIFY(!dialogs->isShowing());
}

void TestServiceGrants::messageBoxAnswersTheButton_data()
{
    QTest::addColumn<QString>("buttons");
    // 0 is QMessageBox::NoButton, so it cannot be mistaken for a button to press.
    QTest::addColumn<int>("pressed"); // a QMessageBox::StandardButton; 0: Escape
    QTest::addColumn<QString>("answer");

    QTest::newRow("ok") << "ok" << int(QMessageBox::Ok) << "ok";
    // Escape must answer with a button the box offers, since the page expects one of those words:
    // here the only one, in the rows below the one that declines.
    QTest::newRow("ok, escaped") << "ok" << 0 << "ok";
    QTest::newRow("confirm: cancel") << "ok-cancel" << int(QMessageBox::Cancel) << "cancel";
    QTest::newRow("confirm, escaped") << "ok-cancel" << 0 << "cancel";
    QTest::newRow("question: yes") << "yes-no" << int(QMessageBox::Yes) << "yes";
    QTest::newRow("question: no") << "yes-no" << int(QMessageBox::No) << "no";
    QTest::newRow("question, escaped") << "yes-no" << 0 << "no";
    // With three buttons cancel must stay apart from no, which would otherwise both mean
    // declining.
    QTest::newRow("three: cancel") << "yes-no-cancel" << int(QMessageBox::Cancel) << "cancel";
}

// Shows the box, closes it by button or by Escape, and expects the button's name as data in the
// deferred reply. Unlike a cancelled file dialog, a dismissed message box still carries data.
void TestServiceGrants::messageBoxAnswersTheButton()
{
    QFETCH(QString, buttons);
    QFETCH(int, pressed);
    QFETCH(QString, answer);
    QSignalSpy answers(dispatcher.get(), &Kavri::WebEventDispatch::replyToWeb);
    QCOMPARE(dispatcher->msgToQt(request("dialog", "message",
                                         {{"kind", "question"},
                                          {"title", "Sure?"},
                                          {"text", "<b>Delete</b> it?"},
                                          {"buttons", buttons.toStdString()}})),
             QStringLiteral("{\"deferred\":1}"));
    auto *box = showing<QMessageBox>();
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QStringLiteral("Sure?"));
    // The page's markup is shown as it is written.
    QCOMPARE(box->textFormat(), Qt::PlainText);
    if (pressed) {
        // Null when the box lacks this button, so the check below also proves that the buttons
        // asked for were made.
        QAbstractButton *button = box->button(QMessageBox::StandardButton(pressed));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    } else {
        QTest::keyClick(box, Qt::Key_Escape);
    }
    QTRY_COMPARE(answers.size(), 1);
    QCOMPARE(answers.at(0).at(0).toString(), QStringLiteral("{\"data\":\"%1\",\"deferred\":1}").arg(answer));
}

void TestServiceGrants::dialogClosesWhenNobodyWaits_data()
{
    QTest::addColumn<bool>("navigate"); // else the page cancels
    QTest::addColumn<bool>("fileDialog");
    QTest::newRow("file dialog, document gone") << true << true;
    QTest::newRow("file dialog, cancelled") << false << true;
    QTest::newRow("message box, document gone") << true << false;
    QTest::newRow("message box, cancelled") << false << false;
}

// Covers the two ways a request loses its asker: a new document begins, or the page cancels by
// number. In both the dialog must be deleted, no reply may follow, and the module must be free for
// the next request.
void TestServiceGrants::dialogClosesWhenNobodyWaits()
{
    QFETCH(bool, navigate);
    QFETCH(bool, fileDialog);
    QSignalSpy answers(dispatcher.get(), &Kavri::WebEventDispatch::replyToWeb);
    const QString ask = fileDialog ? request("dialog", "open") : request("dialog", "message", {{"kind", "info"}, {"text", "x"}});
    QCOMPARE(dispatcher->msgToQt(ask), QStringLiteral("{\"deferred\":1}"));
    // A QPointer turns null when its dialog is deleted, so the test can tell deletion from mere
    // hiding. The casts give both branches one type, as the conditional operator requires.
    QPointer<QDialog> dialog = fileDialog ? static_cast<QDialog *>(showing<QFileDialog>())
                                          : static_cast<QDialog *>(showing<QMessageBox>());
    QVERIFY(dialog);
    // Beginning the same URL again still counts as a new document, so the old one's request ends.
    // The cancel message names 1, the number the deferred reply gave.
    if (navigate)
        dispatcher->documents().begin(App, true);
    else
        QCOMPARE(dispatcher->msgToQt(QStringLiteral("{\"cancel\":1}")), QStringLiteral("{\"data\":true}"));
    QTRY_VERIFY(dialog.isNull());
    QVERIFY(!dialogs->isShowing());
    QTest::qWait(50);
    // Counted after a further wait, so a reply sent late by the closing dialog would be caught.
    QCOMPARE(answers.size(), 0);
    // The next one shows.
    QVERIFY(dispatcher->msgToQt(ask).startsWith(QStringLiteral("{\"deferred\":")));
    // Asks for QDialog because either kind may be up. It is left open, and cleanup() takes it away
    // with the dispatcher.
    QVERIFY(showing<QDialog>());
}

// The limit covers the module as a whole: an open folder dialog blocks a message box as well as
// another file dialog. The refusal comes back at once instead of waiting in a queue.
void TestServiceGrants::oneDialogAtATime()
{
    QCOMPARE(dispatcher->msgToQt(request("dialog", "folder")), QStringLiteral("{\"deferred\":1}"));
    QVERIFY(showing<QFileDialog>());
    QCOMPARE(dispatcher->msgToQt(request("dialog", "message", {{"kind", "info"}, {"text", "x"}})),
             QStringLiteral("{\"code\":\"EBUSY\",\"error\":\"a dialog is already open\"}"));
    QCOMPARE(dispatcher->msgToQt(request("dialog", "open")),
             QStringLiteral("{\"code\":\"EBUSY\",\"error\":\"a dialog is already open\"}"));
    // The module going takes its dialog with it.
    dispatcher.reset();
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

// Written out instead of using QTEST_MAIN, so that the attribute can be set before any dialog is
// made. The test object is created after the application and so destroyed before it, as its
// widgets need.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Qt's own dialog, the same on every desktop, for the keys to drive.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    TestServiceGrants tc;
    // Tells Qt Test where the sources are, as its own main macros do.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_servicegrants.moc"
