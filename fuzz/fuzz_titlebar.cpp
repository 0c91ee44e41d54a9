// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
// System-event texts, "titlebar-hover" reports among them, read as the
// dispatcher reads them and handed to the view's region handling; the
// resulting list then answers title-bar questions at points on and around
// every region.
#include "bridge/channeltext.h"
#include "view/titlebarregions.h"

#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Regions can sit at the ends of the int range.
int beside(int coordinate, int step)
{
    return static_cast<int>(static_cast<std::uint32_t>(coordinate) + static_cast<std::uint32_t>(step));
}

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
}

// What QRect::contains(point, false) means, in exact arithmetic: Qt's own
// subtracts one from an edge and overflows at INT_MIN.
bool containsWithEdges(const QRect &r, QPoint p)
{
    const auto within = [](long long near, long long far, long long v) {
        return far < near - 1 ? v > far && v < near : v >= near && v <= far;
    };
    return within(r.left(), r.right(), p.x()) && within(r.top(), r.bottom(), p.y());
}

void checkReport(json &envelope)
{
    const bool wasObject = envelope.is_object() || envelope.is_null();
    const bool hadData = envelope.is_object() && envelope.contains("data");
    QList<TitleRectData> regions;
    regions.append(TitleRectData{true, QRect(1, 2, 3, 4)});
    const bool taken = Kavri::parseTitleBarRegions(envelope, regions);

    if (!taken && !regions.isEmpty())
        fail("a refused report left regions behind");
    if (!wasObject) {
        if (taken)
            fail("a report that is not an object was taken");
        return;
    }
    if (!envelope.contains("data"))
        fail("\"data\" was not added to the envelope");
    const json &data = envelope["data"];
    if (!hadData && !data.is_null())
        fail("a missing \"data\" was added as something other than null");
    if (taken && regions.size() != int(data.is_structured() ? data.size() : 0))
        fail("a taken report does not hold one region per item");

    // Points on and just beside the corners of every region, and the origin.
    std::vector<QPoint> points{QPoint(0, 0)};
    for (const TitleRectData &region : regions) {
        const QRect &r = region.rect;
        points.push_back(r.topLeft());
        points.push_back(r.bottomRight());
        points.push_back(QPoint(beside(r.left(), -1), r.top()));
        points.push_back(QPoint(beside(r.right(), 1), r.bottom()));
    }
    for (const QPoint &point : points) {
        const QList<TitleRectData> before = regions;
        bool expected = !before.isEmpty();
        for (const TitleRectData &region : before)
            expected = expected && containsWithEdges(region.rect, point) == region.status;
        const bool answer = Kavri::matchTitleBar(regions, point);
        if (answer != expected)
            fail("wrong title-bar answer");
        if (answer && regions.size() != before.size())
            fail("a true answer changed the list");
        if (!answer && !regions.isEmpty())
            fail("a false answer kept the list");
        if (regions.isEmpty())
            break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    json envelope;
    try {
        envelope = Kavri::readChannelText(QString::fromUtf8(reinterpret_cast<const char *>(data), int(size)));
    } catch (const std::exception &) {
        return 0;
    }
    checkReport(envelope);
    return 0;
}
