// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#include "view/titlebarregions.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <cstdint>

namespace Kavri {

namespace {

bool toCoordinate(const json &value, int &out)
{
    switch (value.type()) {
    case json::value_t::number_integer:
        // Low 32 bits, spelled out so the wrap does not depend on the compiler.
        out = static_cast<std::int32_t>(static_cast<std::uint32_t>(value.get<std::int64_t>()));
        return true;
    case json::value_t::number_unsigned:
        out = static_cast<std::int32_t>(static_cast<std::uint32_t>(value.get<std::uint64_t>()));
        return true;
    case json::value_t::number_float: {
        const double d = value.get<double>();
        // Converting a double whose truncation does not fit is undefined; NaN fails too.
        if (!(d > -2147483649.0 && d < 2147483648.0))
            return false;
        out = static_cast<int>(d);
        return true;
    }
    case json::value_t::boolean:
        out = value.get<bool>() ? 1 : 0;
        return true;
    default:
        return false;
    }
}

bool coordinate(const json &item, const char *key, int &out)
{
    const auto it = item.find(key);
    return it != item.end() && toCoordinate(*it, out);
}

struct Span
{
    int first;
    int last;
};

// QRect(x, y, width, height) puts the far edge at start + extent - 1 in int,
// which the page's numbers can overflow. Computed wide instead, a far edge
// beyond the int range is pulled back to its end, which keeps every int
// point inside or outside as the page meant; an empty span at INT_MIN, which
// has no far edge to the left of it, keeps the shape QRect gives empty spans.
Span span(int start, int extent)
{
    const std::int64_t far = std::int64_t(start) + extent - 1;
    if (far > INT_MAX)
        return {start, INT_MAX};
    if (far < INT_MIN)
        return extent == 0 ? Span{INT_MIN + 1, INT_MIN} : Span{start, INT_MIN};
    return {start, int(far)};
}

bool appendRegion(const json &item, QList<TitleRectData> &out, bool &maximize)
{
    if (!item.is_object())
        return false;
    const auto status = item.find("status");
    if (status == item.end() || !status->is_boolean())
        return false;
    int x, y, width, height;
    if (!coordinate(item, "x", x) || !coordinate(item, "y", y)
        || !coordinate(item, "width", width) || !coordinate(item, "height", height))
        return false;
    const auto marker = item.find("maximize");
    if (marker != item.end() && !marker->is_boolean())
        return false;
    maximize = marker != item.end() && marker->get<bool>();
    const Span across = span(x, width);
    const Span down = span(y, height);
    out.append(TitleRectData{status->get<bool>(),
                             QRect(QPoint(across.first, down.first), QPoint(across.last, down.last))});
    return true;
}

// QRect::contains(point, false), computed wide: Qt's own subtracts one from
// an edge, which overflows at INT_MIN, and Qt 5 and Qt 6 builds then answer
// differently for the same region.
bool containsWithEdges(const QRect &rect, QPoint point)
{
    const auto within = [](std::int64_t near, std::int64_t far, std::int64_t value) {
        // A far edge left of (above) the near one spans the other way.
        if (far < near - 1)
            return value >= far + 1 && value <= near - 1;
        return value >= near && value <= far;
    };
    return within(rect.left(), rect.right(), point.x()) && within(rect.top(), rect.bottom(), point.y());
}

} // namespace

bool parseTitleBarRegions(json &envelope, QList<TitleRectData> &out, QRect *maximizeButton)
{
    out.clear();
    if (maximizeButton)
        *maximizeButton = QRect();
    if (!envelope.is_object() && !envelope.is_null())
        return false;

    const json &data = envelope["data"];
    if (data.is_null())
        return true;
    if (!data.is_array() && !data.is_object())
        return false;

    // Iterating an object walks its values in key order, an array in index order.
    QRect button;
    bool marked = false;
    for (const json &item : data) {
        bool maximize = false;
        if (!appendRegion(item, out, maximize)) {
            out.clear();
            return false;
        }
        if (maximize && !marked) {
            button = out.last().rect;
            marked = true;
        }
    }
    if (maximizeButton)
        *maximizeButton = button;
    return true;
}

bool matchTitleBar(QList<TitleRectData> &regions, QPoint local)
{
    if (regions.isEmpty())
        return false;
    // Read through a const reference: a non-const walk could detach the list.
    const QList<TitleRectData> &list = regions;
    for (const TitleRectData &region : list) {
        if (containsWithEdges(region.rect, local) != region.status) {
            regions.clear();
            return false;
        }
    }
    return true;
}

bool matchMaximizeButton(const QList<TitleRectData> &regions, const QRect &button, QPoint local)
{
    return !regions.isEmpty() && button.contains(local, false);
}

} // namespace Kavri
