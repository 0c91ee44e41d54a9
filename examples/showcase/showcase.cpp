// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "showcase.h"

#include "modules.h"
#include "showcasewindow.h"
#include "trace.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// Must match the steps that the page's tour runs.
const char *const TourSteps[] = {
    "ready", "request", "request-error", "request-error-object", "push", "signal-module", "share",
    "context-menu", "deferred", "command", "second-window", "broadcast", "close-window", "titlebar", "window-buttons",
};

// A grab of an unpainted GL surface comes back as one flat colour.
bool looksPainted(const QImage &image)
{
    if (image.isNull())
        return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 7) {
            if (image.pixel(x, y) != first)
                return true;
        }
    }
    return false;
}

} // namespace

Showcase::Showcase(const Options &options)
    : options(options)
{
    if (options.tour) {
        QTimer::singleShot(options.timeoutMs, this, [this] {
            fail("the tour did not finish within " + std::to_string(this->options.timeoutMs / 1000) + " s");
        });
    }
}

Showcase::~Showcase()
{
    for (const QPointer<ShowcaseWindow> &window : windows)
        delete window.data();
}

ShowcaseWindow *Showcase::openWindow()
{
    auto *window = new ShowcaseWindow(this, nextWindowId++);
    for (const QPointer<ShowcaseWindow> &other : windows) {
        if (other && other->isVisible()) {
            window->move(other->pos() + QPoint(48, 48));
        }
    }
    windows.append(window);
    window->show();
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
    if (!share)
        share = new CounterShare;
    return share;
}

void Showcase::tourStep(const json &step)
{
    const std::string id = step.value("id", std::string());
    const bool ok = step.value("ok", false);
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
        if (!options.screenshot.isEmpty())
            check(saveScreenshot(), "the screenshot could not be written");

        if (!problems.empty()) {
            for (const std::string &problem : problems)
                std::printf("tour: %s\n", problem.c_str());
            fail("the tour failed");
            return;
        }
        done = true;
        std::printf("tour: all %zu steps answered as expected\n", std::size(TourSteps));
        std::fflush(stdout);
        Q_EMIT finished(0);
    });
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

bool Showcase::saveScreenshot()
{
    ShowcaseWindow *window = nullptr;
    for (const QPointer<ShowcaseWindow> &candidate : windows) {
        if (candidate && candidate->isVisible()) {
            window = candidate;
            break;
        }
    }
    if (!window)
        return false;
    QImage image = window->grab().toImage();
    if (!looksPainted(image) && window->screen()) {
        const QRect frame = window->frameGeometry();
        image = window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
    }
    if (!looksPainted(image))
        return false;
    QDir().mkpath(QFileInfo(options.screenshot).absolutePath());
    if (!image.save(options.screenshot))
        return false;
    std::printf("tour: screenshot written to %s\n", qPrintable(QFileInfo(options.screenshot).absoluteFilePath()));
    return true;
}
