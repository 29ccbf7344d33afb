/*
 * Finds the interval of an ascending table that holds a value and interpolates in it. The two
 * searches differ at inner entries: for {0, 10, 20} and x = 10, GetIntervalIndex gives 0 and
 * GetArrayIntervalIndex gives 1.
 */
#include "math/Interpolation.h"

#include <algorithm>

namespace {

int IntervalIndex(const double* t, int n, double x) {
    if (n < 2 || x < t[0]) return 0;
    for (int i = 1; i < n; ++i) {
        if (x <= t[i]) return i - 1;
    }
    return n - 2;
}

}  // namespace

double LinearInterpolate(double x0, double y0, double x1, double y1, double x) {
    // Repeated abscissae (a table with a step) define no slope.
    if (x1 == x0) return y0;
    const double f = (x - x0) / (x1 - x0);
    return (1.0 - f) * y0 + f * y1;
}

int GetIntervalIndex(std::span<const double> table, double x) {
    return IntervalIndex(table.data(), static_cast<int>(table.size()), x);
}

double TableInterpolate(const std::vector<double>& xTable, const std::vector<double>& yTable, double x) {
    // The shorter table sets the count, so surplus entries in the longer one are ignored and i + 1
    // stays inside both.
    const int n = static_cast<int>(std::min(xTable.size(), yTable.size()));
    if (n == 0) return 0.0;
    if (n == 1) return yTable[0];
    const auto i = static_cast<std::size_t>(IntervalIndex(xTable.data(), n, x));
    return LinearInterpolate(xTable[i], yTable[i], xTable[i + 1], yTable[i + 1], x);
}

int GetArrayIntervalIndex(const double* array, int n, double x) {
    if (array == nullptr || n < 2) return 0;
    int k = 0;
    while (k < n && array[k] <= x) ++k;
    if (k == 0) return 0;
    // With x at or past the last entry k equals n, and the cap keeps index + 1 a valid element.
    return std::min(k - 1, n - 2);
}
