// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// One instance, with real processes: instanceprobe started several times
// with one key. Under a window manager (KAVRI_TEST_WINDOW_MANAGER) the
// first one's window must also come back from minimised.

#include <nlohmann/json.hpp>

using json = nlohmann::json;

#include "kavritest.h"
#include "services/instancemessage.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>
#include <QtNetwork/QLocalSocket>

#include <memory>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString probePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/instanceprobe");
}

QString freshKey()
{
    return QStringLiteral("kavri-test/") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

struct Probe
{
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();

    void start(const QString &key, const QStringList &arguments = {}, const QString &directory = QString())
    {
        if (!directory.isEmpty())
            process->setWorkingDirectory(directory);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(probePath(), QStringList{key} + arguments);
    }
    QString line(int timeout = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!process->canReadLine()) {
            if (clock.elapsed() > timeout || (process->state() == QProcess::NotRunning && !process->canReadLine()))
                return QString();
            process->waitForReadyRead(100);
        }
        return QString::fromUtf8(process->readLine()).trimmed();
    }
    ~Probe()
    {
        if (process->state() != QProcess::NotRunning) {
            process->closeWriteChannel();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(1000);
        }
    }
};

// The socket a first instance of key listens on, as the library names it.
QString socketOf(const QString &key)
{
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/kavri-") + hash
        + QStringLiteral(".socket");
}

QByteArray lengthThen(quint32 size, const QByteArray &body)
{
    QByteArray frame;
    frame.append(char(size >> 24)).append(char(size >> 16)).append(char(size >> 8)).append(char(size));
    return frame + body;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void secondStartReachesTheFirst();
    void startsAtOnceMakeOneFirst();
    void crashedFirstIsReplaced();
    void badPeersAreDropped_data();
    void badPeersAreDropped();
    void anotherUsersDirectoryIsNotUsed();
};

// The arguments and directory of the second start reach the first one's
// page, and its window comes up; the second one exits.
void TestSingleInstance::secondStartReachesTheFirst()
{
    const QString key = freshKey();
    Probe first;
    first.start(key);
    QCOMPARE(first.line(), QStringLiteral("first"));

    QTemporaryDir directory;
    Probe second;
    const QStringList arguments{QStringLiteral("open"), QStringLiteral("a file.txt"), QStringLiteral("\u00fcber")};
    second.start(key, arguments, directory.path());
    QCOMPARE(second.line(), QStringLiteral("handed-off"));
    QVERIFY(second.process->waitForFinished(5000));
    QCOMPARE(second.process->exitCode(), 0);

    const QString got = first.line();
    const int split = got.lastIndexOf(QLatin1Char(' '));
    QVERIFY2(split > 0, qPrintable(got));
    const json push = json::parse(got.left(split).toStdString());
    QCOMPARE(push, json({{"data", {{"arguments", {"open", "a file.txt", "\u00fcber"}},
                                   {"directory", QDir(directory.path()).canonicalPath().toStdString()}}},
                         {"event", "second-start"}, {"module", "instance"}}));
    if (!qEnvironmentVariableIsEmpty("KAVRI_TEST_WINDOW_MANAGER"))
        QCOMPARE(got.mid(split + 1), QStringLiteral("raised"));
}

// Started together, one becomes the first and the others hand over to it.
void TestSingleInstance::startsAtOnceMakeOneFirst()
{
    const QString key = freshKey();
    Probe probes[4];
    for (Probe &probe : probes)
        probe.start(key, {QStringLiteral("x")});
    QStringList roles;
    for (Probe &probe : probes)
        roles << probe.line();
    roles.sort();
    QCOMPARE(roles, QStringList({QStringLiteral("first"), QStringLiteral("handed-off"), QStringLiteral("handed-off"),
                                 QStringLiteral("handed-off")}));
}

// A first instance that died leaves its lock and socket behind; the next
// start takes them over rather than waiting for it.
void TestSingleInstance::crashedFirstIsReplaced()
{
    const QString key = freshKey();
    Probe first;
    first.start(key);
    QCOMPARE(first.line(), QStringLiteral("first"));
    ::kill(pid_t(first.process->processId()), SIGKILL);
    QVERIFY(first.process->waitForFinished(5000));
    QVERIFY(QFile::exists(socketOf(key)));

    Probe next;
    next.start(key);
    QCOMPARE(next.line(), QStringLiteral("first"));
    Probe after;
    after.start(key, {QStringLiteral("y")});
    QCOMPARE(after.line(), QStringLiteral("handed-off"));
}

void TestSingleInstance::badPeersAreDropped_data()
{
    QTest::addColumn<QByteArray>("sent");
    const QByteArray valid = Kavri::encodeHandOff({{QStringLiteral("a")}, QStringLiteral("/")});
    QTest::newRow("length beyond the bound") << lengthThen(1u << 30, QByteArray(16, 'x'));
    QTest::newRow("a body beyond the bound") << lengthThen(quint32(Kavri::HandOffReader::MaxBytes + 1),
                                                           QByteArray(int(Kavri::HandOffReader::MaxBytes + 1), ' '));
    QTest::newRow("not json") << lengthThen(5, "hello");
    QTest::newRow("not a start") << lengthThen(9, "{\"a\":[1]}");
    QTest::newRow("more than one message") << valid + valid;
}

// A peer sending anything but one start is dropped and changes nothing;
// the next start is taken as before.
void TestSingleInstance::badPeersAreDropped()
{
    QFETCH(QByteArray, sent);
    const QString key = freshKey();
    Probe first;
    first.start(key);
    QCOMPARE(first.line(), QStringLiteral("first"));

    QLocalSocket peer;
    peer.connectToServer(socketOf(key));
    QVERIFY(peer.waitForConnected(5000));
    peer.write(sent);
    peer.flush();
    QTRY_COMPARE_WITH_TIMEOUT(peer.state(), QLocalSocket::UnconnectedState, 7000);
    QCOMPARE(peer.readAll(), QByteArray());

    Probe next;
    next.start(key, {QStringLiteral("after")});
    QCOMPARE(next.line(), QStringLiteral("handed-off"));
    const QString got = first.line();
    QVERIFY2(got.contains(QLatin1String("[\"after\"]")) && !got.contains(QLatin1String("\"a\"")), qPrintable(got));
}

// A runtime directory that belongs to another user is no place to meet:
// whoever owns it could listen there. The starts meet in one of the user's
// own instead, and leave nothing in the other's.
void TestSingleInstance::anotherUsersDirectoryIsNotUsed()
{
    if (geteuid() != 0)
        QSKIP("needs root, to give a directory to another user");
    QTemporaryDir runtime;
    QVERIFY(::chmod(QFile::encodeName(runtime.path()).constData(), 0700) == 0);
    QVERIFY(::chown(QFile::encodeName(runtime.path()).constData(), 65534, 65534) == 0);
    const QString key = freshKey();
    Probe probes[2];
    for (Probe &probe : probes) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        probe.process->setProcessEnvironment(environment);
        probe.start(key);
    }
    QStringList roles{probes[0].line(), probes[1].line()};
    roles.sort();
    QCOMPARE(roles, QStringList({QStringLiteral("first"), QStringLiteral("handed-off")}));
    QVERIFY(QDir(runtime.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).isEmpty());
}

KAVRI_TEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
