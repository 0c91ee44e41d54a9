// SPDX-FileCopyrightText: 2026 The Kavri authors
// SPDX-License-Identifier: MIT
#ifndef KAVRI_TESTS_JSONIDENTICAL_H
#define KAVRI_TESTS_JSONIDENTICAL_H

#include <kavri/eventmodule.h>

#include <cstddef>
#include <cstring>

namespace KavriTest {

// Same types, same members in the same order, same float bits: json's own
// operator== takes 1 and 1.0 (and 0.0 and -0.0) for equal.
inline bool identical(const json &a, const json &b)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case json::value_t::object: {
        const auto &x = *a.get_ptr<const json::object_t *>();
        const auto &y = *b.get_ptr<const json::object_t *>();
        if (x.size() != y.size())
            return false;
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
            if (i->first != j->first || !identical(i->second, j->second))
                return false;
        return true;
    }
    case json::value_t::array: {
        const auto &x = *a.get_ptr<const json::array_t *>();
        const auto &y = *b.get_ptr<const json::array_t *>();
        if (x.size() != y.size())
            return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!identical(x[i], y[i]))
                return false;
        return true;
    }
    case json::value_t::number_float: {
        const double x = a.get<double>();
        const double y = b.get<double>();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    default:
        return a == b;
    }
}

} // namespace KavriTest

#endif // KAVRI_TESTS_JSONIDENTICAL_H
