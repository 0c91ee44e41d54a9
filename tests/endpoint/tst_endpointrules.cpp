// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Winsock before anything that may bring windows.h.
#if defined(_WIN32)
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "testendpoint/endpointrules.h"
#include "testendpoint/portreservation.h"

#include <QtTest/QtTest>

using namespace Kavri::Endpoint;

// Checks, without a web engine, the decisions behind the test endpoint: what plan() makes of four
// environment values, which switches withoutRemoteDebugging() drops, the texts built from a port
// number, and how reserveLoopbackPort() holds a port. The first two are table driven: a slot
// ending in _data fills the rows, and Qt Test runs the slot of the same name once per row. The
// reservation check uses real sockets, with bindLoopback() standing in for the program that wants
// the port.
Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

// "-" in a table row: the variable is not set.
std::optional<QByteArray> given(const char *value)
{
    // An empty string is not "-": it becomes a set but empty value, which the tables keep apart
    // from an unset one.
    if (qstrcmp(value, "-") == 0)
        return std::nullopt;
    return QByteArray(value);
}

// Binds 127.0.0.1:port as Chromium's server socket does on Linux (address
// reuse, then listen) or as a plain program does; true when the system agrees.
bool bindLoopback(quint16 port, bool likeChromium)
{
#if defined(Q_OS_WIN)
    // Winsock calls fail before WSAStartup(); the WSACleanup() below pairs with it on each call.
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    const SOCKET fd = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // Winsock's setsockopt() takes the option as const char *, so &on passes without a cast.
    const char on = 1;
#else
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
#endif
    // On Linux, two sockets that both set SO_REUSEADDR may bind the same port as long as neither
    // is listening. Without the option this bind is refused while another socket holds the port,
    // which is the plain program's case.
    if (likeChromium)
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Address and port go into the structure in network byte order.
    address.sin_port = htons(port);
    // Binding is enough for the plain program; listen() is tried only for Chromium's case and only
    // once the bind has succeeded.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && (!likeChromium || ::listen(fd, 1) == 0);
#if defined(Q_OS_WIN)
    ::closesocket(fd);
    ::WSACleanup();
#else
    ::close(fd);
#endif
    // The socket is closed by now, so a successful try does not occupy the port for the next one.
    return bound;
}

} // namespace

class TestEndpointRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void plan_data();
    void plan();
    void scrubsOnlyDevToolsSwitches_data();
    void scrubsOnlyDevToolsSwitches();
    void endpointIsLoopback();
    void reservationKeepsPortForChromium();
};

// The first four columns are the inputs, in the order plan() takes them; the other five are the
// expected fields of the result.
void TestEndpointRules::plan_data()
{
    QTest::addColumn<QByteArray>("endpoint");
    QTest::addColumn<QByteArray>("exitOnClose");
    QTest::addColumn<QByteArray>("remoteDebugging");
    QTest::addColumn<QByteArray>("flags");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("watchStdin");
    QTest::addColumn<bool>("unsetRemoteDebugging");
    QTest::addColumn<QByteArray>("newFlags");   // "-": left as they are
    // The number of messages, not their text.
    QTest::addColumn<int>("notes");

    // endpoint, exit on close, inherited QTWEBENGINE_REMOTE_DEBUGGING, flags
    QTest::newRow("nothing set") << QByteArray("-") << QByteArray("-") << QByteArray("-") << QByteArray("-")
                                 << false << false << false << QByteArray("-") << 0;
    // Flags without a DevTools switch are not handed back rewritten: the result is unset, not a
    // copy of "--no-sandbox".
    QTest::newRow("opted in") << QByteArray("1") << QByteArray("-") << QByteArray("-") << QByteArray("--no-sandbox")
                              << true << false << false << QByteArray("-") << 0;
    QTest::newRow("opted in, exit on close") << QByteArray("1") << QByteArray("1") << QByteArray("-") << QByteArray("-")
                                             << true << true << false << QByteArray("-") << 0;
    // Exit on close has no effect unless the endpoint is opened too.
    QTest::newRow("exit on close alone") << QByteArray("-") << QByteArray("1") << QByteArray("-") << QByteArray("-")
                                         << false << false << false << QByteArray("-") << 0;
    QTest::newRow("exit on close not 1") << QByteArray("1") << QByteArray("yes") << QByteArray("-") << QByteArray("-")
                                         << true << false << false << QByteArray("-") << 0;
    // "0" is a plain no: no message, and the exit on close beside it is ignored.
    QTest::newRow("0") << QByteArray("0") << QByteArray("1") << QByteArray("-") << QByteArray("-")
                       << false << false << false << QByteArray("-") << 0;
    QTest::newRow("empty") << QByteArray("") << QByteArray("-") << QByteArray("-") << QByteArray("-")
                           << false << false << false << QByteArray("-") << 0;
    // Other values keep the endpoint closed as well, but with a message, unlike "0" and the empty
    // value.
    QTest::newRow("neither 1 nor 0") << QByteArray("true") << QByteArray("-") << QByteArray("-") << QByteArray("-")
                                     << false << false << false << QByteArray("-") << 1;
    QTest::newRow("inherited address, not opted in")
        << QByteArray("-") << QByteArray("-") << QByteArray("0.0.0.0:9222") << QByteArray("-")
        << false << false << true << QByteArray("-") << 1;
    // Opting in does not adopt the inherited address: it is still unset, and reported.
    QTest::newRow("inherited address, opted in")
        << QByteArray("1") << QByteArray("-") << QByteArray("0.0.0.0:9222") << QByteArray("-")
        << true << false << true << QByteArray("-") << 1;
    // Set but empty counts as absent, so there is nothing to unset or report.
    QTest::newRow("inherited empty address")
        << QByteArray("-") << QByteArray("-") << QByteArray("") << QByteArray("-")
        << false << false << false << QByteArray("-") << 0;
    QTest::newRow("inherited switch, not opted in")
        << QByteArray("-") << QByteArray("-") << QByteArray("-") << QByteArray("--no-sandbox --remote-debugging-port=9222")
        << false << false << false << QByteArray("--no-sandbox") << 1;
    // Two messages for three removals: one for the variable and one for the flags, however many
    // switches go. The double space and the single dash check the splitting; no stray space may
    // remain around "--no-sandbox".
    QTest::newRow("inherited switches, opted in, with the address")
        << QByteArray("1") << QByteArray("1") << QByteArray("9223")
        << QByteArray("--remote-debugging-address=0.0.0.0 --no-sandbox  -remote-debugging-port=9222")
        << true << true << true << QByteArray("--no-sandbox") << 2;
}

void TestEndpointRules::plan()
{
    QFETCH(QByteArray, endpoint);
    QFETCH(QByteArray, exitOnClose);
    QFETCH(QByteArray, remoteDebugging);
    QFETCH(QByteArray, flags);
    QFETCH(bool, open);
    QFETCH(bool, watchStdin);
    QFETCH(bool, unsetRemoteDebugging);
    QFETCH(QByteArray, newFlags);
    QFETCH(int, notes);

    // Qualified, because inside the class the bare name finds this test slot first.
    const Plan result = Kavri::Endpoint::plan({given(endpoint.constData()), given(exitOnClose.constData()),
                                               given(remoteDebugging.constData()), given(flags.constData())});
    QCOMPARE(result.open, open);
    QCOMPARE(result.watchStdin, watchStdin);
    QCOMPARE(result.unsetRemoteDebugging, unsetRemoteDebugging);
    // Compares optionals, so unset flags and flags scrubbed down to an empty string are different
    // results.
    QCOMPARE(result.chromiumFlags, given(newFlags.constData()));
    QCOMPARE(result.notes.size(), notes);
    for (const QByteArray &note : result.notes)
        QVERIFY2(note.startsWith("kavri: "), note.constData());
}

void TestEndpointRules::scrubsOnlyDevToolsSwitches_data()
{
    QTest::addColumn<QByteArray>("flags");
    QTest::addColumn<QByteArray>("kept");

    QTest::newRow("none") << QByteArray("") << QByteArray("");
    QTest::newRow("others kept in order") << QByteArray("--no-sandbox --enable-logging --v=1")
                                          << QByteArray("--no-sandbox --enable-logging --v=1");
    QTest::newRow("port") << QByteArray("--remote-debugging-port=1") << QByteArray("");
    // A single dash introduces a switch just as two do.
    QTest::newRow("single dash") << QByteArray("-remote-debugging-address=0.0.0.0 --a") << QByteArray("--a");
    QTest::newRow("pipe") << QByteArray("--a --remote-debugging-pipe") << QByteArray("--a");
    // The name ends at the first "=", so a plain text search for the switch would wrongly cut this
    // value.
    QTest::newRow("a value naming it is no switch") << QByteArray("--user-agent=--remote-debugging-port=1")
                                                    << QByteArray("--user-agent=--remote-debugging-port=1");
    // Matching on the common beginning alone would drop this one too.
    QTest::newRow("similar name kept") << QByteArray("--remote-debugging") << QByteArray("--remote-debugging");
}

void TestEndpointRules::scrubsOnlyDevToolsSwitches()
{
    QFETCH(QByteArray, flags);
    QFETCH(QByteArray, kept);
    QCOMPARE(withoutRemoteDebugging(flags), kept);
}

void TestEndpointRules::endpointIsLoopback()
{
    // The address is spelled out, not left to QtWebEngine's default; runners read the line as it is.
    QCOMPARE(remoteDebuggingValue(40001), QByteArray("127.0.0.1:40001"));
    // The text has no line end of its own. tst_testendpoint.cpp searches standard error for this
    // same wording, so the two change together.
    QCOMPARE(endpointLine(40001), QByteArray("kavri: test endpoint http://127.0.0.1:40001"));
}

void TestEndpointRules::reservationKeepsPortForChromium()
{
    QByteArray error;
    // Only the number comes back; the test gets no handle with which to release the port.
    const std::optional<quint16> first = reserveLoopbackPort(&error);
    QVERIFY2(first, error.constData());
    QVERIFY(*first != 0);
#if defined(Q_OS_WIN)
    // Picked only: free for anyone, Chromium included.
    QVERIFY2(bindLoopback(*first, false), "the picked port is not free");
#else
    // The reservation must still hold the port here, after reserveLoopbackPort() has returned.
    QVERIFY2(!bindLoopback(*first, false), "a plain program could take the reserved port");
    QVERIFY2(bindLoopback(*first, true), "Chromium's server socket could not take the reserved port");

    // A second application picking its own port never gets the first one's.
    for (int i = 0; i < 200; ++i) {
        // One differing port would prove little, with thousands to pick from; 200 tries give a
        // clash the chance to show.
        const std::optional<quint16> other = reserveLoopbackPort(&error);
        QVERIFY2(other, error.constData());
        QVERIFY(*other != *first);
    }
#endif
}

QTEST_GUILESS_MAIN(TestEndpointRules)
#include "tst_endpointrules.moc"
