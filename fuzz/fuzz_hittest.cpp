// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// The frameless window's hit-test rules with arbitrary geometry: native
// cursor words, screens, device pixel ratios, widget sizes and adjusted frame
// rectangles. Inputs stay within what Windows and Qt can deliver (16-bit
// cursor coordinates, screens and widgets within Qt's size limits); within
// that, any undefined behaviour or misclassified point is a finding.
#include "frameless/nativeeventrules.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what, long long a, long long b)
{
    std::fprintf(stderr, "property violated: %s (%lld, %lld)\n", what, a, b);
    std::abort();
}

// The largest widget and screen coordinates Qt hands out (QWIDGETSIZE_MAX).
constexpr int Span = (1 << 24) - 1;

void checkConversion(FuzzedDataProvider &in)
{
    const auto lParam = in.ConsumeIntegral<std::intptr_t>();
    const Kavri::FramePoint native = Kavri::cursorFromLParam(lParam);
    if (native.x != std::int16_t(lParam & 0xFFFF) || native.y != std::int16_t((lParam >> 16) & 0xFFFF))
        fail("cursor word misread", native.x, native.y);

    const Kavri::FramePoint screen{in.ConsumeIntegralInRange(-Span, Span), in.ConsumeIntegralInRange(-Span, Span)};
    // Qt accepts device pixel ratios from 1/4 to 16 in practice; any positive
    // value in a wider band must still convert without overflow.
    const double ratio = in.ConsumeFloatingPointInRange(0.1, 64.0);
    const bool haveScreen = in.ConsumeBool();
    const Kavri::FramePoint global = Kavri::nativeToLogical(native.x, native.y, haveScreen, screen, ratio);
    if (!haveScreen) {
        if (global.x != native.x || global.y != native.y)
            fail("no screen, yet the point moved", global.x, global.y);
        return;
    }
    const double exactX = double(native.x - screen.x) / ratio;
    const double exactY = double(native.y - screen.y) / ratio;
    const double slack = 0.5 + 1e-9;
    if (std::fabs((global.x - screen.x) - exactX) > slack || std::fabs((global.y - screen.y) - exactY) > slack)
        fail("conversion is not the nearest integer", global.x, global.y);
}

// The classification as a list of rules, first match wins.
int expectedCode(int lx, int ly, int w, int h)
{
    const bool left = lx < 4, right = (long long)lx > (long long)w - 4;
    const bool top = ly < 4, bottom = (long long)ly > (long long)h - 4;
    if (left && top) return 13;
    if (left && bottom) return 16;
    if (right && top) return 14;
    if (right && bottom) return 17;
    if (left) return 10;
    if (right) return 11;
    if (top) return 12;
    if (bottom) return 15;
    return 0;
}

void checkBands(FuzzedDataProvider &in)
{
    const int w = in.ConsumeIntegralInRange(0, Span);
    const int h = in.ConsumeIntegralInRange(0, Span);
    // mapFromGlobal can put a point far outside the widget.
    const int lx = in.ConsumeIntegralInRange(-2 * Span, 2 * Span);
    const int ly = in.ConsumeIntegralInRange(-2 * Span, 2 * Span);
    const int code = Kavri::hitTestBand(lx, ly, w, h);
    if (code != expectedCode(lx, ly, w, h))
        fail("wrong hit-test code", lx, ly);
}

void checkMargins(FuzzedDataProvider &in)
{
    // AdjustWindowRectEx on an empty rectangle: the frame's extents, which
    // are small whatever the metrics; the whole 16-bit range is tried.
    const Kavri::FrameExtents adjusted{in.ConsumeIntegral<std::int16_t>(), in.ConsumeIntegral<std::int16_t>(),
                                    in.ConsumeIntegral<std::int16_t>(), in.ConsumeIntegral<std::int16_t>()};
    const bool zoomed = in.ConsumeBool();
    const Kavri::FrameMargins m = Kavri::maximisedMargins(zoomed, adjusted);
    if (!zoomed) {
        if (m.left || m.top || m.right || m.bottom)
            fail("restored window kept margins", m.left, m.top);
        return;
    }
    if (m.left != std::abs(adjusted.left) || m.top != std::abs(adjusted.bottom) || m.right != adjusted.right
        || m.bottom != adjusted.bottom)
        fail("wrong maximised margins", m.left, m.top);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    checkConversion(in);
    checkBands(in);
    checkMargins(in);
    return 0;
}
