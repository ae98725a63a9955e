#pragma once
// Property-list values compared as a store keeps them: a NaN real is the same NaN again, which
// PropertyValue's == does not say. Header only, for the fuzz targets.

#include "foundation/PropertyValue.h"

#include <cmath>
#include <cstddef>

namespace fuzz {

inline bool sameReal(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Equality with NaN equal to itself; `wholeSeconds`: the XML form keeps dates to the second,
// cut toward zero.
inline bool sameValue(const PropertyValue& a, const PropertyValue& b, bool wholeSeconds = false)
{
    if (a.type() != b.type())
        return false;
    if (a.real())
        return sameReal(*a.real(), *b.real());
    if (a.date()) {
        const double expected = a.date()->secondsSince2001;
        return sameReal(wholeSeconds ? std::trunc(expected) : expected, b.date()->secondsSince2001);
    }
    if (a.array()) {
        if (a.array()->size() != b.array()->size())
            return false;
        for (size_t i = 0; i < a.array()->size(); ++i)
            if (!sameValue((*a.array())[i], (*b.array())[i], wholeSeconds))
                return false;
        return true;
    }
    if (a.dictionary()) {
        if (a.dictionary()->size() != b.dictionary()->size())
            return false;
        for (auto left = a.dictionary()->begin(), right = b.dictionary()->begin(); left != a.dictionary()->end();
             ++left, ++right)
            if (left->first != right->first || !sameValue(left->second, right->second, wholeSeconds))
                return false;
        return true;
    }
    return a == b;
}

} // namespace fuzz
