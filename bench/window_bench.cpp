// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The two questions asked on every mouse move over a frameless window: the
// view's checkTitleBar over the page's regions, and the helper's answer to a
// native hit test. Both must stay far below a frame's budget and allocate
// nothing; allocations per call are reported as the counter "allocs".

#include "alloccount.h"
#include "benchsupport.h"

#include <kavri/qframelesshelper.h>
#include <kavri/webengineview.h>

#include "bridge/webeventdispatch.h"
#include "frameless/nativeeventrules.h"
#include "frameless/nativeeventbackend.h"
#include "frameless/win32layer.h"
#include "view/titlebarregions.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>

namespace {

WebEngineView *view;
Kavri::FramelessBackend *hitTester;
QWidget *host;

// One inclusion for the bar, the rest exclusions for its buttons along the
// top edge; the benchmark point lies on the bar away from every button, so
// each call walks the whole list and answers true, which keeps it armed.
json titleBarReport(int regions)
{
    json data = json::array();
    data.push_back({{"status", true}, {"x", 0}, {"y", 0}, {"width", 800}, {"height", 32}});
    for (int i = 1; i < regions; ++i)
        data.push_back({{"status", false}, {"x", 20 * i}, {"y", 0}, {"width", 16}, {"height", 8}});
    return json{{"event", "titlebar-hover"}, {"data", data}};
}

const QPoint barPointInView(700, 20);

// The report as the page's system event delivers it to the view.
bool report(json &envelope)
{
    auto *dispatch = view->findChild<Kavri::WebEventDispatch *>();
    return dispatch && dispatch->kavriSystemEvent("titlebar-hover", envelope);
}

void checkTitleBar(benchmark::State &state)
{
    json report = titleBarReport(int(state.range(0)));
    if (!::report(report)) {
        state.SkipWithError("the view refused the titlebar-hover report");
        return;
    }
    const QPoint global = view->mapToGlobal(barPointInView);
    const std::uint64_t before = KavriBench::allocationCount();
    for (auto _ : state) {
        if (!view->checkTitleBar(global)) {
            state.SkipWithError("the point on the bar was answered false");
            break;
        }
    }
    KavriBench::reportAllocations(state, before);
}

// The two halves of checkTitleBar apart: Qt's mapping of the global point
// into the view, and the pass over the regions.
void mapFromGlobal(benchmark::State &state)
{
    const QPoint global = view->mapToGlobal(barPointInView);
    for (auto _ : state)
        benchmark::DoNotOptimize(view->mapFromGlobal(global));
}

void regionPass(benchmark::State &state)
{
    json report = titleBarReport(int(state.range(0)));
    QList<TitleRectData> regions;
    Kavri::parseTitleBarRegions(report, regions);
    const std::uint64_t before = KavriBench::allocationCount();
    for (auto _ : state) {
        if (!Kavri::matchTitleBar(regions, barPointInView)) {
            state.SkipWithError("the point on the bar was answered false");
            break;
        }
    }
    KavriBench::reportAllocations(state, before);
}

void hitTest(benchmark::State &state, QPoint pointInHost, long expected)
{
    // The title bar holds the typical report: a bar with seven buttons.
    json report = titleBarReport(8);
    ::report(report);

    // The display runs at a device pixel ratio of 1, so native pixels are global ones.
    const QPoint global = host->mapToGlobal(pointInHost);
    Kavri::NativeMessage msg{};
    msg.hwnd = reinterpret_cast<void *>(host->winId());
    msg.message = Kavri::WindowsCodes::MsgNcHitTest;
    msg.lParam = std::intptr_t((global.x() & 0xffff) | ((global.y() & 0xffff) << 16));
    const QByteArray eventType("windows_generic_MSG");
    std::intptr_t result = 0;
    if (!hitTester->nativeEvent(eventType, &msg, &result) || result != expected) {
        state.SkipWithError("the hit test gave another code");
        return;
    }

    const std::uint64_t before = KavriBench::allocationCount();
    for (auto _ : state) {
        hitTester->nativeEvent(eventType, &msg, &result);
        benchmark::DoNotOptimize(result);
    }
    KavriBench::reportAllocations(state, before);
    if (result != expected)
        state.SkipWithError("the hit test changed its answer");
}

} // namespace

int main(int argc, char **argv)
{
    KavriTest::prepareWebEngine();
    QApplication app(argc, argv);

    QWidget window;
    window.resize(800, 600);
    window.move(100, 100);
    WebEngineView page(QUrl(QStringLiteral("about:blank")), &window);
    page.setGeometry(0, 0, 800, 600);
    QFramelessHelper frameless(&window, &page);
    // What QFramelessHelper forwards the hit tests of Windows to; built over
    // the emulated desktop elsewhere.
    Kavri::NativeEventBackend native(
        &window, [&frameless](QPoint pos) { return frameless.checkTitleBar(pos); },
        [&frameless](QPoint pos) { return frameless.checkMaximizeButton(pos); }, false);
    window.show();
    if (!KavriBench::waitForExposure(&window)) {
        std::fprintf(stderr, "the window was never exposed: is there a display?\n");
        return 1;
    }
    view = &page;
    host = &window;
    hitTester = &native;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RegisterBenchmark("checkTitleBar", checkTitleBar)->Arg(1)->Arg(8)->Arg(32);
    benchmark::RegisterBenchmark("mapFromGlobal", mapFromGlobal);
    benchmark::RegisterBenchmark("regionPass", regionPass)->Arg(1)->Arg(8)->Arg(32);
    benchmark::RegisterBenchmark("hitTest/border", hitTest, QPoint(1, 300), long(Kavri::WindowsCodes::HitLeft));
    benchmark::RegisterBenchmark("hitTest/titlebar", hitTest, barPointInView, long(Kavri::WindowsCodes::HitCaption));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
