#pragma once
// The median of the benchmarks' repeated runs (the upper one of an even count; 0 of none).
#include <algorithm>
#include <vector>

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
