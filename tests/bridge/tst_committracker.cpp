// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The rules that begin and end documents, over a scripted history: the
// sequences of Qt's signals that real navigations produce, and the ones a
// hostile page can make, without a web engine.
#include "bridge/committracker.h"

#include <QtTest/QtTest>

using Kavri::CommitTracker;
using Kavri::DocumentLife;

namespace {

const QString App = QStringLiteral("https://app.example/");
const QString Other = QStringLiteral("https://other.example/");

} // namespace

class TestCommitTracker : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sequences_data();
    void sequences();
};

// Steps, separated by spaces:
//   start, finish, fail     loadStarted, loadFinished(true / false)
//   commit:URL              the history's entry moves to a new one (a new
//                           document, or a rename: the history cannot tell)
//   reload                  the same entry, visited anew
//   changed                 urlChanged, titleChanged or loadProgress
//   client, message         a client starts; a client already there calls
//   new                     a document announces itself as it is created
//   ask                     a call, and whether the bridge answers it: "?"
//                           in the documents when it does, "?!" when not
//   crash                   the renderer dies
//   widen                   the host allows the other origin
//   off, on                 the host switches the check off, or on again;
//                           "xURL" in the documents: the current one refused
// A URL is "a/x" (the allowed origin) or "o/x" (another one).
void TestCommitTracker::sequences_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("documents");
    QTest::addColumn<bool>("heldAtEnd");

    const QString first = QStringLiteral("start commit:a/1 changed client finish");
    QTest::newRow("first load") << first << "+a/1" << false;
    QTest::newRow("link") << first + " start commit:a/2 client finish" << "+a/1 -+a/2" << false;
    QTest::newRow("reload") << first + " start reload client finish" << "+a/1 -+a/1" << false;
    QTest::newRow("reload, the entry looking the same") << first + " start client finish" << "+a/1 -+a/1" << false;
    QTest::newRow("reload of a page without a client") << first + " start finish" << "+a/1 -+a/1" << false;
    QTest::newRow("stopped, or a download") << first + " start changed fail" << "+a/1" << false;
    QTest::newRow("navigation that never ends") << first + " start changed message" << "+a/1" << true;
    QTest::newRow("error page") << first + " start commit:a/missing fail" << "+a/1 -+a/missing" << false;
    // Qt announces no navigation that starts while a load is under way.
    QTest::newRow("unannounced, during the load")
        << "start commit:a/1 client commit:a/2 client finish" << "+a/1 -+a/2" << false;
    QTest::newRow("pushState during the load, then a call")
        << "start commit:a/1 client commit:a/1#route message finish" << "+a/1" << false;
    QTest::newRow("pushState after the load") << first + " commit:a/1#route changed message" << "+a/1" << false;
    QTest::newRow("to another origin") << first + " start commit:o/1 client finish" << "+a/1 -+o/1!" << false;
    QTest::newRow("back from another origin") << "start commit:o/1 finish start commit:a/1 client finish"
                                              << "+o/1! -+a/1" << false;
    // A refused document renames itself into the allowed origin and starts a
    // navigation that never commits: it stays refused.
    QTest::newRow("refused page renamed")
        << "start commit:o/1 finish commit:a/1 changed start changed message" << "+o/1!" << true;
    QTest::newRow("refused page renamed, its navigation stopped")
        << "start commit:o/1 finish commit:a/1 changed start fail message" << "+o/1!" << false;
    // The same before its client starts, while its own load still runs, and
    // after a navigation of its own that failed.
    QTest::newRow("refused page renamed during its load")
        << "start commit:o/1 changed commit:a/1 changed client finish" << "+o/1!" << false;
    QTest::newRow("refused page renamed during a navigation that fails")
        << "start commit:o/1 finish start commit:a/1 changed fail" << "+o/1!" << false;
    // Outside a load a move to a refused URL is taken for a new document.
    QTest::newRow("unannounced, to a refused URL") << first + " commit:o/1 changed" << "+a/1 -+o/1!" << false;
    QTest::newRow("crash, then reload") << first + " crash start client finish" << "+a/1 -! +a/1" << false;
    // A document's announcement comes before anything it sends: a foreign
    // document that calls at once, or never, is another document from then
    // on, wherever the history's signals are.
    QTest::newRow("announced: foreign page calls at once")
        << first + " start commit:o/1 new ask ask finish" << "+a/1 -+o/1! ?! ?!" << false;
    QTest::newRow("announced: foreign page during the load")
        << first + " start commit:o/1 changed new ask finish" << "+a/1 -+o/1! ?!" << false;
    QTest::newRow("announced: same origin, no load signal") << first + " commit:a/2 new ask" << "+a/1 -+a/2 ?"
                                                             << false;
    QTest::newRow("announced: another allowed page that never calls")
        << first + " start commit:a/2 new" << "+a/1 -+a/2" << false;
    QTest::newRow("announced: a reload that looks the same") << first + " start new client finish"
                                                              << "+a/1 -+a/1" << false;
    // The view sees the commit first and begins the document; its
    // announcement then confirms it instead of beginning another.
    QTest::newRow("announced after the history showed it")
        << "start commit:o/1 changed new ask finish" << "+o/1! ?!" << false;
    QTest::newRow("announced after the first load's commit") << "start commit:a/1 changed new client finish"
                                                            << "+a/1" << false;
    QTest::newRow("announced after a move outside a load")
        << first + " commit:o/1 changed new ask" << "+a/1 -+o/1! ?!" << false;
    // A rename announces nothing; the renamed page's own call stays its own.
    QTest::newRow("announced, then renamed during the load")
        << "start commit:o/1 new commit:a/1 changed ask finish" << "+o/1! ?!" << false;
    // Once documents announce themselves, a rename is never taken for a
    // commit: not by a client starting during a navigation, nor by a load
    // that finishes.
    QTest::newRow("announced, then renamed during a navigation, a client starts")
        << "start commit:o/1 new finish commit:a/1 changed start changed client ask" << "+o/1! ?!" << true;
    QTest::newRow("announced, then renamed during a navigation that finishes")
        << "start commit:o/1 new finish start commit:a/1 changed finish ask" << "+o/1! ?!" << false;
    // The rules changing judge the current document again, and only it.
    QTest::newRow("widened after the commit")
        << "start commit:o/1 new finish ask widen ask" << "+o/1! ?! ?" << false;
    QTest::newRow("check off, then on again")
        << first + " start commit:o/1 new finish off ask on ask start commit:a/2 new ask"
        << "+a/1 -+o/1! ? xo/1 ?! -+a/2 ?" << false;
    // Something sent it, so some document is there, judged by what the history holds: nothing yet.
    QTest::newRow("a message before any commit") << "start message" << "+!" << false;
}

void TestCommitTracker::sequences()
{
    QFETCH(QString, steps);
    QFETCH(QString, documents);
    QFETCH(bool, heldAtEnd);

    DocumentLife life;
    Kavri::OriginPolicy rules{QUrl(App)};
    CommitTracker::Entry history;
    qint64 clock = 0;
    QStringList seen;
    auto shortName = [](const QUrl &url) {
        QString text = url.toString();
        return text.replace(App, QStringLiteral("a/")).replace(Other, QStringLiteral("o/"));
    };
    connect(&life, &DocumentLife::ended, this, [&](quint64, bool crashed) { seen << (crashed ? "-!" : "-"); });
    connect(&life, &DocumentLife::began, this, [&] {
        seen << QStringLiteral("+") + shortName(life.origin()) + (life.isAllowed() ? "" : "!");
    });
    QStringList refused;
    CommitTracker tracker(&life, &rules, [&] { return history; },
                          [&](const QUrl &url) { refused << shortName(url); });
    tracker.reset();
    seen.clear();

    for (const QString &step : steps.split(QLatin1Char(' '))) {
        if (step == QLatin1String("start")) {
            tracker.navigationStarted();
        } else if (step == QLatin1String("finish") || step == QLatin1String("fail")) {
            tracker.navigationFinished(step == QLatin1String("finish"));
        } else if (step.startsWith(QLatin1String("commit:"))) {
            QString url = step.mid(7);
            url.replace(QLatin1String("a/"), App).replace(QLatin1String("o/"), Other);
            history = {history.index + 1, QUrl(url), QDateTime::fromMSecsSinceEpoch(++clock)};
        } else if (step == QLatin1String("reload")) {
            history.visited = QDateTime::fromMSecsSinceEpoch(++clock);
        } else if (step == QLatin1String("changed")) {
            tracker.pageChanged();
        } else if (step == QLatin1String("client")) {
            tracker.contact(DocumentLife::Contact::ClientStart);
        } else if (step == QLatin1String("new")) {
            tracker.contact(DocumentLife::Contact::Created);
        } else if (step == QLatin1String("ask")) {
            tracker.contact(DocumentLife::Contact::Message);
            seen << (life.isAllowed() ? "?" : "?!");
        } else if (step == QLatin1String("message")) {
            tracker.contact(DocumentLife::Contact::Message);
        } else if (step == QLatin1String("widen") || step == QLatin1String("off") || step == QLatin1String("on")) {
            const int told = refused.size();
            if (step == QLatin1String("widen"))
                rules.allowOrigin(QUrl(Other));
            else
                rules.setEnabled(step == QLatin1String("on"));
            tracker.reconsider();
            for (int i = told; i < refused.size(); ++i)
                seen << QStringLiteral("x") + refused.at(i);
        } else if (step == QLatin1String("crash")) {
            life.end(true);
            tracker.rendererGone();
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }
    QCOMPARE(seen.join(QLatin1Char(' ')).replace(QLatin1String("- +"), QLatin1String("-+")), documents);
    QCOMPARE(life.isHeld(), heldAtEnd);
    // Every refused document was told, once, as it began or was refused later.
    QStringList refusedBegun;
    for (const QString &item : seen) {
        if (item.endsWith(QLatin1Char('!')) && item.startsWith(QLatin1Char('+')))
            refusedBegun << item.mid(1, item.size() - 2);
        else if (item.startsWith(QLatin1Char('x')))
            refusedBegun << item.mid(1);
    }
    QCOMPARE(refused, refusedBegun);
}

QTEST_GUILESS_MAIN(TestCommitTracker)
#include "tst_committracker.moc"
