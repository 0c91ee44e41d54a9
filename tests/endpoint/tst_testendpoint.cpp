// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Starts endpointprobe as a test runner would and looks at what it listens
// on from the outside, through /proc, so that a socket on any address or
// port counts.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QtEndian>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QLocalSocket>
#include <QtNetwork/QNetworkInterface>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QtTest>

#include <memory>

namespace {

// The application started with the given environment on top of this
// test's, less every variable that could open an endpoint by itself.
class Probe
{
public:
    // Starts the program at once but does not wait for it; waitLoaded() does that.
    // QTWEBENGINE_CHROMIUM_FLAGS is passed on from this test's environment unless variables
    // replaces it.
    Probe(bool call, const QMap<QString, QString> &variables)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The removal has to come before the insertions below, or it would take away what the test
        // row asks for.
        for (const char *name : {"KAVRI_TEST_ENDPOINT", "KAVRI_EXIT_ON_STDIN_CLOSE", "QTWEBENGINE_REMOTE_DEBUGGING"})
            environment.remove(QString::fromLatin1(name));
        for (auto it = variables.cbegin(); it != variables.cend(); ++it)
            environment.insert(it.key(), it.value());
        process.setProcessEnvironment(environment);
        process.setProgram(QStringLiteral(KAVRI_ENDPOINT_PROBE));
        if (!call)
            process.setArguments({QStringLiteral("--no-call")});
        // Connected before start(), so no output is missed. The handlers run while a test waits in
        // the event loop or in one of QProcess's waitFor functions, and everything is kept,
        // because the port and the path are searched for later. They capture this, so a Probe must
        // stay where it was made.
        QObject::connect(&process, &QProcess::readyReadStandardError, [this] { errors += process.readAllStandardError(); });
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] { output += process.readAllStandardOutput(); });
        process.start();
    }
    // Ends the program while output and errors still exist: members are destroyed in reverse
    // order, process last, and its handlers append to both. Tests can therefore return early from
    // a failed check without leaving a program behind.
    ~Probe()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }

    // True only if the page loaded; a failed load, an early end of the program and 60 seconds
    // without a word all give false.
    bool waitLoaded()
    {
        // QTRY_VERIFY would not do here, as it returns without a value when it fails. This loop
        // only waits, handling events every 50 ms, and leaves the verdict to the next line.
        // Looking at the state too saves the full minute when the program does not start or
        // crashes.
        QTRY_LOOP_IMPL(output.contains("probe: ") || process.state() == QProcess::NotRunning, 60000, 50);
        return output.contains("probe: loaded");
    }
    // The port named by the line on standard error, 0 without one.
    quint16 endpointPort() const
    {
        // The newline at the end is required so that a line still arriving is not taken for whole:
        // 4123 could be the start of 41234.
        static const QRegularExpression line(QStringLiteral("(?:^|\n)kavri: test endpoint http://127\\.0\\.0\\.1:(\\d+)\n"));
        const QRegularExpressionMatch match = line.match(QString::fromLocal8Bit(errors));
        return match.hasMatch() ? match.captured(1).toUShort() : 0;
    }
    // The test input's socket named on standard error, empty without one.
    QString testInputPath() const
    {
        // The path may hold any characters but a newline, which "." does not match, so the capture
        // stops at the end of the line.
        static const QRegularExpression line(QStringLiteral("(?:^|\n)kavri: test input (.+)\n"));
        const QRegularExpressionMatch match = line.match(QString::fromLocal8Bit(errors));
        return match.hasMatch() ? match.captured(1) : QString();
    }
    QString describe() const
    {
        // Giving both texts to one arg() call replaces both places at once, so a "%2" within the
        // program's own output is left alone.
        return QStringLiteral("stdout:\n%1\nstderr:\n%2").arg(QString::fromLocal8Bit(output), QString::fromLocal8Bit(errors));
    }

    QProcess process;
    QByteArray output;
    QByteArray errors;
};

// "address:port" of every TCP socket that process pid listens on.
QStringList listening(qint64 pid)
{
    // The kernel's tables list the sockets of all processes and name no pid. They are matched
    // through inode numbers, which also appear in the links under /proc/pid/fd. A process that has
    // ended has no links and gives an empty list, so callers make sure that it runs.
    QSet<QString> inodes;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    // QDir::System is needed because the link of a socket points to no existing file, and Qt lists
    // such broken links only with it.
    for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        // Qt makes the target an absolute path by putting the directory in front, so only the part
        // after the last slash is what the kernel wrote.
        const QString target = fd.symLinkTarget().section(QLatin1Char('/'), -1);
        // "socket:[" is 8 characters long: from "socket:[48213]" mid(8) leaves "48213]", and
        // chopped(1) leaves "48213".
        if (target.startsWith(QLatin1String("socket:[")))
            inodes.insert(target.mid(8).chopped(1));
    }
    QStringList found;
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine();  // the heading
        while (!file.atEnd()) {
            const QStringList fields = QString::fromLatin1(file.readLine()).simplified().split(QLatin1Char(' '));
            // Split at blanks, field 1 is the local address and port, field 3 the state, where 0A
            // means listening, and field 9 the inode.
            if (fields.size() < 10 || fields[3] != QLatin1String("0A") || !inodes.contains(fields[9]))
                continue;
            const QString hexAddress = fields[1].section(QLatin1Char(':'), 0, 0);
            // Unlike the address, the port is printed in its usual order: 1F90 is 8080 on every
            // machine.
            const quint16 port = fields[1].section(QLatin1Char(':'), 1, 1).toUShort(nullptr, 16);
            // The kernel prints each 32-bit word of the address as a native integer.
            QByteArray bytes;
            for (int word = 0; word < hexAddress.size() / 8; ++word) {
                const quint32 value = qFromBigEndian(hexAddress.mid(word * 8, 8).toUInt(nullptr, 16));
                for (int shift = 24; shift >= 0; shift -= 8)
                    bytes.append(char((value >> shift) & 0xff));
            }
            QHostAddress address;
            // Eight hex digits give 4 bytes, an IPv4 address; the 32 digits of an IPv6 one give
            // 16, the number that the quint8 overload reads.
            if (bytes.size() == 4)
                address.setAddress(qFromBigEndian<quint32>(bytes.constData()));
            else
                address.setAddress(reinterpret_cast<const quint8 *>(bytes.constData()));
            found.append(address.toString() + QLatin1Char(':') + QString::number(port));
        }
    }
    // Table order means nothing, so sorting makes the result comparable with a fixed list.
    found.sort();
    return found;
}

// A port nothing listens on right now.
quint16 freePort()
{
    // Asking for port 0 lets the system pick one. The server closes on return, which leaves the
    // port free for the program to open.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// The body of GET path on 127.0.0.1:port, empty on any failure.
QByteArray httpGet(quint16 port, const QByteArray &path)
{
    // Uses the blocking calls throughout, so no event loop is needed. Callers repeat the request
    // while it returns nothing.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return QByteArray();
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\nConnection: close\r\n\r\n");
    // The DevTools server keeps the connection open: the body ends at its length.
    QByteArray response;
    static const QRegularExpression lengthHeader(QStringLiteral("\r\nContent-Length: *(\\d+)\r\n"),
                                                 QRegularExpression::CaseInsensitiveOption);
    // Also ends when the server closes the connection or sends nothing for 5 seconds, which is how
    // a response without a Content-Length is finished.
    while (socket.waitForReadyRead(5000)) {
        response += socket.readAll();
        const int headerEnd = response.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            continue;
        // Two bytes past headerEnd keep the line end of the last header, since the pattern wants
        // one on both sides of Content-Length.
        const QRegularExpressionMatch length = lengthHeader.match(QString::fromLatin1(response.left(headerEnd + 2)));
        // The 4 is the blank line between header and body. With headerEnd at 100 and a length of
        // 50, the response is complete at 154 bytes.
        if (length.hasMatch() && response.size() - headerEnd - 4 >= length.captured(1).toInt())
            break;
    }
    if (!response.startsWith("HTTP/1.1 200"))
        return QByteArray();
    return response.mid(response.indexOf("\r\n\r\n") + 4);
}

} // namespace

// Every test starts its own Probe, waits for its page, and then compares what the program printed
// with what the kernel says it listens on. Waiting first matters: before the page has loaded, a
// missing port or listener proves nothing.
class TestTestEndpoint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensOnlyWhenOptedIn_data();
    void opensOnlyWhenOptedIn();
    void answersOnLoopbackOnly();
    void twoApplicationsTwoEndpoints();
    void endsWhenStdinCloses_data();
    void endsWhenStdinCloses();
#if QT_VERSION_MAJOR == 5
    void testInputRefusesWhatItCannotDeliver();
#endif
};

// The rows combine the call, the variable and the ways in which an endpoint can be inherited from
// the environment, to show that both the call and the value "1" are needed.
void TestTestEndpoint::opensOnlyWhenOptedIn_data()
{
    QTest::addColumn<bool>("call");
    QTest::addColumn<QString>("endpoint");   // KAVRI_TEST_ENDPOINT, "-": unset
    QTest::addColumn<QString>("inherited");  // "-", "address" (0.0.0.0:P) or "switch" (--remote-debugging-port=P)
    QTest::addColumn<QString>("expected");   // "nothing", "endpoint" (the printed port) or "address:P"

    QTest::newRow("opted in") << true << "1" << "-" << "endpoint";
    QTest::newRow("variable without the call") << false << "1" << "-" << "nothing";
    QTest::newRow("call without the variable") << true << "-" << "-" << "nothing";
    QTest::newRow("variable neither 1 nor 0") << true << "yes" << "-" << "nothing";
    // QtWebEngine's own ways, as they open without the call: what the call closes.
    QTest::newRow("inherited address, no call") << false << "-" << "address" << "0.0.0.0:P";
    // Chromium's switch names a port alone and opens it on loopback, unlike the address row, which
    // names every interface.
    QTest::newRow("inherited switch, no call") << false << "-" << "switch" << "127.0.0.1:P";
    QTest::newRow("inherited address, call") << true << "-" << "address" << "nothing";
    QTest::newRow("inherited switch, call") << true << "-" << "switch" << "nothing";
    // Here and in the next row the inherited port must give way: the one listener allowed is the
    // port the program printed.
    QTest::newRow("inherited address, opted in") << true << "1" << "address" << "endpoint";
    QTest::newRow("inherited switch, opted in") << true << "1" << "switch" << "endpoint";
}

void TestTestEndpoint::opensOnlyWhenOptedIn()
{
    QFETCH(bool, call);
    QFETCH(QString, endpoint);
    QFETCH(QString, inherited);
    QFETCH(QString, expected);

    const QString inheritedPort = QString::number(freePort());
    QMap<QString, QString> variables;
    if (endpoint != QLatin1String("-"))
        variables.insert(QStringLiteral("KAVRI_TEST_ENDPOINT"), endpoint);
    if (inherited == QLatin1String("address"))
        variables.insert(QStringLiteral("QTWEBENGINE_REMOTE_DEBUGGING"), QStringLiteral("0.0.0.0:") + inheritedPort);
    // The value is appended to, not replaced, because inserting it overrides the inherited
    // variable and would lose flags that this machine needs.
    if (inherited == QLatin1String("switch"))
        variables.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                         qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS") + QStringLiteral(" --remote-debugging-port=") + inheritedPort);

    Probe probe(call, variables);
    QVERIFY2(probe.waitLoaded(), qPrintable(probe.describe()));

    QStringList wanted;
    if (expected == QLatin1String("endpoint")) {
        QVERIFY2(probe.endpointPort() != 0, qPrintable(probe.describe()));
        wanted << QStringLiteral("127.0.0.1:%1").arg(probe.endpointPort());
    } else if (expected != QLatin1String("nothing")) {
        wanted << QString(expected).replace(QLatin1String("P"), inheritedPort);
    }
    if (expected != QLatin1String("endpoint"))
        QCOMPARE(probe.endpointPort(), quint16(0));
#if QT_VERSION_MAJOR == 5
    // Keys for Qt 5's pages come with the endpoint and never without it.
    QCOMPARE(probe.testInputPath().isEmpty(), expected != QLatin1String("endpoint"));
#endif
    // The server starts with the web engine, before the page loads: a while
    // after the load, whatever would listen does.
    QTest::qWait(1000);
    // The two cases need different waits. An empty list would satisfy a repeated comparison at its
    // first look, so it is checked once, after the second above; a listener that should be there
    // may take up to 10 seconds more. Comparing whole lists also catches any additional socket.
    if (wanted.isEmpty())
        QCOMPARE(listening(probe.process.processId()), wanted);
    else
        QTRY_COMPARE_WITH_TIMEOUT(listening(probe.process.processId()), wanted, 10000);
}

void TestTestEndpoint::answersOnLoopbackOnly()
{
    Probe probe(true, {{QStringLiteral("KAVRI_TEST_ENDPOINT"), QStringLiteral("1")}});
    QVERIFY2(probe.waitLoaded(), qPrintable(probe.describe()));
    const quint16 port = probe.endpointPort();
    QVERIFY2(port != 0, qPrintable(probe.describe()));

    QByteArray version;
    // The body is assigned within the condition, so the answer that ends the retries is the one
    // examined below.
    QTRY_VERIFY_WITH_TIMEOUT(!(version = httpGet(port, "/json/version")).isEmpty(), 10000);
    QVERIFY2(version.contains("\"Browser\""), version.constData());
    QVERIFY2(version.contains("\"webSocketDebuggerUrl\": \"ws://127.0.0.1:"), version.constData());

    QList<QHostAddress> others;
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (!address.isLoopback() && address.protocol() == QAbstractSocket::IPv4Protocol)
            others.append(address);
    }
    // The checks on loopback have been made by now, but the test is reported as skipped since its
    // other half cannot run.
    if (others.isEmpty())
        QSKIP("this machine has no address but loopback");
    for (const QHostAddress &address : others) {
        QTcpSocket socket;
        socket.connectToHost(address, port);
        QVERIFY2(!socket.waitForConnected(5000), qPrintable(address.toString()));
        // A timeout would not do: it could come from a firewall in front of an open port, while a
        // refusal means that nothing listens there.
        QCOMPARE(socket.error(), QAbstractSocket::ConnectionRefusedError);
    }
}

void TestTestEndpoint::twoApplicationsTwoEndpoints()
{
    const QMap<QString, QString> variables {{QStringLiteral("KAVRI_TEST_ENDPOINT"), QStringLiteral("1")}};
    // Both are started before either is waited for, so they run side by side, and a fixed port
    // would make them collide.
    Probe first(true, variables);
    Probe second(true, variables);
    QVERIFY2(first.waitLoaded(), qPrintable(first.describe()));
    QVERIFY2(second.waitLoaded(), qPrintable(second.describe()));
    QVERIFY(first.endpointPort() != 0);
    QVERIFY(second.endpointPort() != 0);
    QVERIFY(first.endpointPort() != second.endpointPort());

    for (Probe *probe : {&first, &second}) {
        QByteArray targets;
        QTRY_VERIFY_WITH_TIMEOUT(!(targets = httpGet(probe->endpointPort(), "/json/list")).isEmpty(), 10000);
        QVERIFY2(targets.contains("qrc:///endpoint/probe.html"), targets.constData());
        // Each program must listen on its own printed port and on nothing else.
        QCOMPARE(listening(probe->process.processId()), QStringList {QStringLiteral("127.0.0.1:%1").arg(probe->endpointPort())});
    }
}

// "-" leaves a variable unset, which holds because Probe removes inherited values first.
void TestTestEndpoint::endsWhenStdinCloses_data()
{
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QString>("exitOnClose");
    QTest::addColumn<bool>("ends");

    QTest::newRow("opted in") << "1" << "1" << true;
    QTest::newRow("endpoint alone") << "1" << "-" << false;
    QTest::newRow("exit on close without the endpoint") << "-" << "1" << false;
}

void TestTestEndpoint::endsWhenStdinCloses()
{
    QFETCH(QString, endpoint);
    QFETCH(QString, exitOnClose);
    QFETCH(bool, ends);

    QMap<QString, QString> variables;
    if (endpoint != QLatin1String("-"))
        variables.insert(QStringLiteral("KAVRI_TEST_ENDPOINT"), endpoint);
    if (exitOnClose != QLatin1String("-"))
        variables.insert(QStringLiteral("KAVRI_EXIT_ON_STDIN_CLOSE"), exitOnClose);
    Probe probe(true, variables);
    QVERIFY2(probe.waitLoaded(), qPrintable(probe.describe()));
    // What arrives before the end is read and dropped.
    probe.process.write("anything\n");
    // Handles events, so that the line is really sent and the program has time to react to it
    // before its state is checked.
    QTest::qWait(200);
    QCOMPARE(probe.process.state(), QProcess::Running);

    // The program sees the end of its standard input, as it would if the test runner had died.
    probe.process.closeWriteChannel();
    // Ending means a regular exit with code 0, not a crash. Otherwise the program has to outlast 3
    // seconds, and Probe's destructor ends it.
    if (ends) {
        QVERIFY2(probe.process.waitForFinished(30000), qPrintable(probe.describe()));
        QCOMPARE(probe.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.process.exitCode(), 0);
    } else {
        QVERIFY(!probe.process.waitForFinished(3000));
    }
}

#if QT_VERSION_MAJOR == 5
void TestTestEndpoint::testInputRefusesWhatItCannotDeliver()
{
    // The second variable is there for the last part of the test, which ends the program by
    // closing its standard input.
    Probe probe(true, {{QStringLiteral("KAVRI_TEST_ENDPOINT"), QStringLiteral("1")},
                       {QStringLiteral("KAVRI_EXIT_ON_STDIN_CLOSE"), QStringLiteral("1")}});
    QVERIFY2(probe.waitLoaded(), qPrintable(probe.describe()));
    const QString path = probe.testInputPath();
    QVERIFY2(!path.isEmpty(), qPrintable(probe.describe()));
    // Whoever reads standard error up to the endpoint's line must already have the socket's path,
    // so the order is part of what is promised.
    QVERIFY2(probe.errors.indexOf("kavri: test input ") < probe.errors.indexOf("kavri: test endpoint "),
             qPrintable(probe.describe()));
    // Other users cannot even reach the socket.
    const QFileInfo directory(QFileInfo(path).path());
    QVERIFY(directory.isDir());
    // Qt reports the current user's rights a second time in the User bits, so these are masked
    // out. What remains has to be the owner's three rights exactly; any right for the group or
    // others breaks the equality.
    QCOMPARE(directory.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QLocalSocket socket;
    socket.connectToServer(path);
    QVERIFY2(socket.waitForConnected(5000), qPrintable(socket.errorString()));
    const auto ask = [&socket](const QByteArray &line) {
        socket.write(line);
        // Handles events until a whole line is there, for at most 10 seconds, and stops early if
        // the connection closes. On failure readLine() gives whatever has arrived, and the
        // comparison shows it.
        QTRY_LOOP_IMPL(socket.canReadLine() || socket.state() != QLocalSocket::ConnectedState, 10000, 20);
        return socket.readLine();
    };
    // Each is answered, in order, and the connection stays usable.
    const QList<QPair<QByteArray, QByteArray>> refused {
        {"not a request\n", "{\"error\":\"not a JSON object\",\"id\":null}\n"},
        {"{\"id\":1,\"page\":\"p\",\"type\":\"keyDown\",\"key\":\"Hyper\"}\n",
         "{\"error\":\"unknown key \\\"Hyper\\\"\",\"id\":1}\n"},
        // No page carries a mark that kavri/playwright has not set over DevTools.
        {"{\"id\":2,\"page\":\"nobody\",\"type\":\"keyDown\",\"key\":\"a\",\"text\":\"a\"}\r\n",
         "{\"error\":\"no page has the mark \\\"nobody\\\"\",\"id\":2}\n"},
    };
    // The three are refused at different stages: as JSON, for the key, and, after parsing, for the
    // page. The last one ends in "\r\n" and is still read as a valid line.
    for (const auto &[line, reply] : refused)
        QCOMPARE(ask(line), reply);
    // A line without an end in sight is refused, and the connection closed.
    QCOMPARE(ask(QByteArray(5 * 4096, 'x')), QByteArray("{\"error\":\"line longer than 4096 bytes\",\"id\":null}\n"));
    // The state is checked after the reply has been read, so the refusal must arrive before the
    // connection goes.
    QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QLocalSocket::UnconnectedState, 10000);

    // The application is still there, and takes its socket with it when it ends.
    QCOMPARE(probe.process.state(), QProcess::Running);
    probe.process.closeWriteChannel();
    QVERIFY2(probe.process.waitForFinished(30000), qPrintable(probe.describe()));
    // The directory made for the socket must go as well, not just the socket. The static exists()
    // looks at the disk anew, where the QFileInfo above may answer from its cache.
    QVERIFY(!QFileInfo::exists(directory.filePath()));
}
#endif

// Only the started program shows a window; the test itself needs no more than a QCoreApplication
// for its processes and sockets.
QTEST_GUILESS_MAIN(TestTestEndpoint)
#include "tst_testendpoint.moc"
