// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// A page bundled with esbuild from an `import ... from "kavri"`, in a real
// view. bundle.cmake builds the page and names it in KAVRI_BUNDLED_PAGE.

#include <kavri/signaleventmodule.h>
#include <kavri/webengineview.h>
#include <kavri/windowmodule.h>

#include "kavritest.h"
#include "pagescript.h"

#include <memory>

namespace {

// In milliseconds; it bounds both a single script run and the whole wait for the page's outcome.
constexpr int Timeout = 30000;

} // namespace

// Loads the bundled page into a real view whose host side has a "calc" module, a window module and
// a system event handler. The page does its calls by itself and leaves one JSON text in
// window.outcome, which the test polls and compares as a whole.
class TestBundledPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void bundleTalksToTheHost();
};

void TestBundledPage::bundleTalksToTheHost()
{
    const QString page = qEnvironmentVariable("KAVRI_BUNDLED_PAGE");
    if (page.isEmpty())
        QSKIP("KAVRI_BUNDLED_PAGE is not set: run the bundled_page test");

    WebEngineView view(QUrl::fromLocalFile(page));
    auto *calc = new SignalEventModule("calc");
    QObject::connect(calc, &SignalEventModule::onmessage, [calc](const std::string &event, json &envelope) {
        if (event == "add") {
            const json &data = envelope["data"];
            envelope["response"] = {{"sum", data.value("a", 0) + data.value("b", 0)}};
        } else if (event == "tick") {
            // Pushes an event back from within the request, so the page gets both a push and an
            // answer for one "tick".
            calc->send("tick", 7);
            envelope["response"] = true;
        } else {
            // Returning false declines the event; the expected "divide have not any handler" is
            // the error for a declined request.
            return false;
        }
        return true;
    });
    view.addEventModule(calc);
    view.addEventModule(new WindowModule(&view));
    json systemEvent;
    view.addSystemEventHandler([&systemEvent](const std::string &event, json &envelope) {
        if (event != "bundled")
            return false;
        systemEvent = envelope;
        return true;
    });
    view.resize(300, 200);
    view.show();

    QString outcome;
    // The script yields an empty string until the page has set window.outcome, so an empty result
    // means "not yet" and the macro asks again.
    QTRY_VERIFY_WITH_TIMEOUT(
        !(outcome = KavriTest::runScript(view.page(), QStringLiteral("window.outcome || ''"), Timeout).toString())
             .isEmpty(),
        Timeout);
    const json expected = {
        {"sum", 5},
        {"maximized", false},
        {"error", "divide have not any handler"},
        {"pushes", {{7, "calc"}}},
        {"answered", true},
        {"defaultIsTheSame", true},
        // The module sets the global too, which tests reach the page by.
        {"global", "object"},
    };
    // Parsing and dumping again removes differences in spacing, and a mismatch is printed as
    // readable text.
    QCOMPARE(QString::fromStdString(json::parse(outcome.toStdString()).dump()), QString::fromStdString(expected.dump()));
    QCOMPARE(systemEvent, json({{"event", "bundled"}, {"data", {{"n", 1}}}}));
}

KAVRI_TEST_MAIN(TestBundledPage)
#include "tst_bundledpage.moc"
