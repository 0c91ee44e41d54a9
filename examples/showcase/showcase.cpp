// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "showcase.h"

#include "modules.h"
#include "showcasewindow.h"
#include "trace.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QSet>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// Must match the steps that the page's tour runs.
const char *const TourSteps[] = {
    "ready", "request", "request-error", "request-error-object", "push", "signal-module", "share",
    "context-menu", "deferred", "command", "desktop-services", "second-window", "broadcast", "close-window", "titlebar", "window-buttons",
};

// The page alone draws dozens of colours; a window that shows nothing of it
// holds one or two.
constexpr int FewestPageColours = 16;

// Samples every third pixel of every third row, about one in nine, which is enough to tell a drawn
// page from a blank window. An image of 1280 by 820 gives 427 × 274 = 116,998 lookups. A null
// image has no rows and counts as 0.
int coloursIn(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    }
    return colours.size();
}

// What the X server shows of the window, which is what the user sees. A grab
// of the widget would not do: the widget draws itself again for a grab, so
// it looks right even where the window shows nothing.
QImage captureFromServer(WId window)
{
    // Blocks the calling thread until the program ends, for 20 seconds at most, so no window of
    // this process repaints meanwhile. A program that does not start, crashes, times out or exits
    // non-zero gives a null image, which the caller counts as 0 colours.
    QProcess import;
    import.start(QStringLiteral("import"), {QStringLiteral("-window"), QString::number(window), QStringLiteral("png:-")});
    if (!import.waitForFinished(20000) || import.exitStatus() != QProcess::NormalExit || import.exitCode() != 0)
        return QImage();
    return QImage::fromData(import.readAllStandardOutput(), "PNG");
}

} // namespace

Showcase::Showcase(const Options &options)
    : options(options)
{
    if (options.tour) {
        // The limit runs from construction, not from the page's first step. It is never cancelled:
        // once the tour has ended, fail() returns at once because done is set. The lambda captures
        // only this, hence this->options rather than the constructor's parameter of the same name.
        QTimer::singleShot(options.timeoutMs, this, [this] {
            fail("the tour did not finish within " + std::to_string(this->options.timeoutMs / 1000) + " s");
        });
    }
}

Showcase::~Showcase()
{
    // The windows have no parent, so those still open are deleted here, while the members they
    // reach through their Showcase pointer still exist. Entries of windows already closed are
    // null, and deleting null does nothing.
    for (const QPointer<ShowcaseWindow> &window : windows)
        delete window.data();
}

ShowcaseWindow *Showcase::openWindow()
{
    // Ids start at 1 and are not reused, even after a window closes. ShowcaseWindow treats id 1 as
    // the first window.
    auto *window = new ShowcaseWindow(this, nextWindowId++);
    for (const QPointer<ShowcaseWindow> &other : windows) {
        // There is no break, so the last visible window in the list decides: with windows at (100,
        // 100) and (148, 148), the third goes to (196, 196). With none visible, the position the
        // constructor left stands.
        if (other && other->isVisible()) {
            window->move(other->pos() + QPoint(48, 48));
        }
    }
    windows.append(window);
    window->show();
    // Must follow show(), since windowCount() skips hidden windows. The peak is kept because the
    // tour closes its second window again before finishTour() asks whether there was one.
    mostWindows = std::max(mostWindows, windowCount());
    return window;
}

int Showcase::windowCount() const
{
    int count = 0;
    for (const QPointer<ShowcaseWindow> &window : windows) {
        if (window && window->isVisible())
            ++count;
    }
    return count;
}

CounterShare *Showcase::counterShare()
{
    // The QPointer turns null when the share is deleted, so a later call creates a new one instead
    // of returning a dangling pointer.
    if (!share)
        share = new CounterShare;
    return share;
}

void Showcase::tourStep(const json &step)
{
    const std::string id = step.value("id", std::string());
    const bool ok = step.value("ok", false);
    // A step reported twice keeps its last result, and one without "ok" counts as failed.
    steps[id] = ok;
    std::printf("%s %-22s %s\n", ok ? "  PASS" : "  FAIL", id.c_str(), step.value("detail", std::string()).c_str());
    std::fflush(stdout);
}

void Showcase::finishTour(const json &)
{
    if (done)
        return;
    // Answer the page first and let it paint its final state.
    QTimer::singleShot(800, this, [this] {
        std::vector<std::string> problems;
        for (const char *step : TourSteps) {
            const auto found = steps.find(step);
            if (found == steps.end())
                problems.push_back(std::string("step ") + step + " was not run");
            else if (!found->second)
                problems.push_back(std::string("step ") + step + " failed");
        }
        if (steps.size() != std::size(TourSteps))
            problems.push_back("the page ran steps the host does not know");
        // Collects each failed check instead of stopping at the first, so one run reports them
        // all.
        const auto check = [&problems](bool ok, const char *what) {
            if (!ok)
                problems.push_back(what);
        };
        check(peersReady >= 1, "the second window's page never connected");
        check(mostWindows >= 2, "no second window was open");
        check(broadcastAcks >= 1, "the broadcast did not reach the second window");
        check(menusShown >= 1 && menuChoices >= 1, "no context menu was shown and chosen from");
        check(probes >= 6, "the title bar was not probed");
        check(windowCount() == 1, "the second window did not close");
        lookAtScreen(problems, 20);
    });
}

// A busy machine may take a while to put the page on the screen, and on a
// display shared with other programs their windows may cover this one: look
// again every half second, for ten seconds, on top of the others.
void Showcase::lookAtScreen(std::vector<std::string> problems, int looksLeft)
{
    if (done)
        return;
    // The tour's own problems pass unchanged from look to look; whatever this look adds goes into
    // the copy.
    std::vector<std::string> seen = problems;
    if (!checkScreen(seen, looksLeft == 1) && looksLeft > 1) {
        for (const QPointer<ShowcaseWindow> &window : windows) {
            if (window && window->isVisible())
                window->raise();
        }
        // Goes through the event loop rather than looping here, so that the page can paint and the
        // raise can take effect. Starting at 20 looks, there are 19 waits of 500 ms, 9.5 seconds
        // plus the captures.
        QTimer::singleShot(500, this, [this, problems, looksLeft] { lookAtScreen(problems, looksLeft - 1); });
        return;
    }
    // Problems found before the screen check fail the tour even when the screen is fine.
    if (!seen.empty()) {
        for (const std::string &problem : seen)
            std::printf("tour: %s\n", problem.c_str());
        fail("the tour failed");
        return;
    }
    // Set before the signal, so that the time limit cannot emit finished a second time.
    done = true;
    std::printf("tour: all %zu steps answered as expected\n", std::size(TourSteps));
    std::fflush(stdout);
    Q_EMIT finished(0);
}

void Showcase::fail(const std::string &why)
{
    if (done)
        return;
    done = true;
    std::printf("tour: %s\n", why.c_str());
    std::fflush(stdout);
    Q_EMIT finished(1);
}

bool Showcase::checkScreen(std::vector<std::string> &problems, bool lastLook)
{
    ShowcaseWindow *window = nullptr;
    for (const QPointer<ShowcaseWindow> &candidate : windows) {
        if (candidate && candidate->isVisible()) {
            window = candidate;
            break;
        }
    }
    // True means that looking again is pointless, not that all is well: the verdict is in
    // problems.
    if (!window) {
        problems.push_back("no window is left to look at");
        return true;
    }
    if (QGuiApplication::platformName() != QLatin1String("xcb")
        || QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty()) {
        std::printf("tour: screen check skipped: needs X11 and ImageMagick's import\n");
        return true;
    }
    const QImage image = captureFromServer(window->winId());
    // The page fills the window.
    const int colours = image.isNull() ? 0 : coloursIn(image);
    // A failed capture counts as 0 colours and is therefore retried like a blank window. 15
    // colours are too few, 16 pass.
    if (colours < FewestPageColours) {
        if (!lastLook)
            return false;
        problems.push_back(image.isNull() ? std::string("the window could not be captured from the X server")
                                          : "the screen shows nothing of the page: " + std::to_string(colours)
                                                + " colours in the window");
        return true;
    }
    std::printf("tour: the screen shows the page (%d colours in the window)\n", colours);
    if (options.screenshot.isEmpty())
        return true;
    // Creates missing parent directories first, as save() does not.
    QDir().mkpath(QFileInfo(options.screenshot).absolutePath());
    if (!image.save(options.screenshot)) {
        problems.push_back("the screenshot could not be written");
        return true;
    }
    std::printf("tour: screenshot written to %s\n", qPrintable(QFileInfo(options.screenshot).absoluteFilePath()));
    return true;
}
