// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// Runs axe-core in each page given, in a Kavri view as the application shows
// it, and prints every violation; exits 1 when one is serious or critical.
// Usage: kavri_axeaudit <axe.min.js> <index.html>...
#include "webengineenv.h"

#include <kavri/webengineview.h>

#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <cstdio>

namespace {

// Loads each page in a view of its own, injects the axe source, and polls the page until the
// violations arrive as JSON text. The main function parses that text, prints a line for each
// violation and a verdict for each page, and sums what counts as a failure into the exit status.
// Waiting is done by running the event loop against a deadline, so a page that never answers ends
// as a failure and the next one still gets its turn.
void waitUntil(const bool &flag, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!flag && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
}

// The violations as JSON text, or empty when the audit did not finish.
QString audit(const QString &page, const QString &axe)
{
    Kavri::WebEngineView view(QUrl::fromLocalFile(page));
    // A fixed size gives layout-dependent checks the same conditions for every page.
    view.resize(1280, 820);
    view.show();
    bool loaded = false;
    QObject::connect(&view, &QWebEngineView::loadFinished, [&loaded] { loaded = true; });
    waitUntil(loaded, 30000);
    // Let the page's script fill in what it draws itself.
    bool settled = false;
    QTimer::singleShot(1500, [&settled] { settled = true; });
    waitUntil(settled, 5000);
    // axe.run() returns a promise, which runJavaScript() cannot wait for, so the outcome is parked
    // in a window property for the loop below to read. The leading semicolon and newline keep the
    // call apart from however the axe source ends. Success stores an array and failure an object
    // with "error", which is how the caller tells them apart.
    view.page()->runJavaScript(axe + QStringLiteral(
        ";\naxe.run(document, {resultTypes: ['violations']}).then((r) => {"
        " window.kavriAxe = JSON.stringify(r.violations.map((v) => ({id: v.id, impact: v.impact,"
        " help: v.help, nodes: v.nodes.map((n) => n.target.join(' '))}))); },"
        " (e) => { window.kavriAxe = JSON.stringify({error: String(e)}); });"));
    QString result;
    QDeadlineTimer deadline(30000);
    // A page without violations yields "[]", which is not empty and so ends the loop too.
    while (result.isEmpty() && !deadline.hasExpired()) {
        bool answered = false;
        view.page()->runJavaScript(QStringLiteral("window.kavriAxe || ''"), [&](const QVariant &value) {
            result = value.toString();
            answered = true;
        });
        waitUntil(answered, 5000);
        if (result.isEmpty()) {
            bool later = false;
            QTimer::singleShot(200, [&later] { later = true; });
            waitUntil(later, 1000);
        }
    }
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    KavriTest::prepareWebEngine();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program name, the axe source and at least one page make three. Status 2 marks a run that
    // could not start, as against 1 for failed pages.
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: kavri_axeaudit <axe.min.js> <index.html>...\n");
        return 2;
    }
    QFile axeFile(args.at(1));
    if (!axeFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args.at(1)));
        return 2;
    }
    const QString axe = QString::fromUtf8(axeFile.readAll());
    int serious = 0;
    for (int i = 2; i < args.size(); ++i) {
        const QString result = audit(args.at(i), axe);
        const QJsonDocument doc = QJsonDocument::fromJson(result.toUtf8());
        // Covers both an audit that ran out of time, whose text is empty, and one where axe
        // reported an error object. Each adds one to the failures, so a page that was not checked
        // cannot pass.
        if (!doc.isArray()) {
            std::printf("FAIL %s: the audit did not finish (%s)\n", qPrintable(args.at(i)), qPrintable(result));
            ++serious;
            continue;
        }
        int here = 0;
        for (const QJsonValue &value : doc.array()) {
            const QJsonObject violation = value.toObject();
            const QString impact = violation.value(QStringLiteral("impact")).toString();
            const bool bad = impact == QLatin1String("serious") || impact == QLatin1String("critical");
            // Adds 1 for a serious or critical violation and 0 otherwise: with impacts serious,
            // minor and critical, the page ends with 2 of 3 and prints FAIL.
            here += bad;
            QStringList nodes;
            for (const QJsonValue &node : violation.value(QStringLiteral("nodes")).toArray())
                nodes << node.toString();
            std::printf("  %s %s (%s): %s at %s\n", bad ? "SERIOUS" : "minor", qPrintable(violation.value(QStringLiteral("id")).toString()),
                        qPrintable(impact), qPrintable(violation.value(QStringLiteral("help")).toString()),
                        qPrintable(nodes.join(QStringLiteral(", "))));
        }
        std::printf("%s %s: %d serious or critical violation(s), %d in all\n", here ? "FAIL" : "PASS",
                    qPrintable(args.at(i)), here, int(doc.array().size()));
        serious += here;
    }
    // The count itself is no use as a status, because Unix keeps only its low eight bits and 256
    // would read as success.
    return serious ? 1 : 0;
}
