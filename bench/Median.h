#pragma once
// The middle value of a benchmark's samples (the upper one of an even count), so that a busy
// machine's outliers drop out.

#include <algorithm>
#include <iterator>

template <class Samples>
double median(Samples samples)
{
    const auto middle = std::begin(samples) + static_cast<std::ptrdiff_t>(std::size(samples) / 2);
    std::nth_element(std::begin(samples), middle, std::end(samples));
    return *middle;
}
