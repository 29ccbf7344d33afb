// Linear interpolation in tables.
#pragma once

#include <span>
#include <vector>

//! Straight line through (x0, y0) and (x1, y1) at x, extrapolated outside; y0 when x0 == x1.
double LinearInterpolate(double x0, double y0, double x1, double y1, double x);
//! Interval of an ascending table holding x: 0 below the first entry, n − 2 at or above the last,
//! otherwise i − 1 for the first i ≥ 1 with x ≤ t[i] (an inner entry ends its interval).
//! 0 for tables of fewer than two entries.
//! The table may be a part of a larger array.
int GetIntervalIndex(std::span<const double> table, double x);
//! Linear in the interval GetIntervalIndex finds, extrapolated from the end intervals; for tables of
//! fewer than two entries the single y value (or 0 when empty).
double TableInterpolate(const std::vector<double>& xTable, const std::vector<double>& yTable, double x);
//! Interval of an ascending array starting at x: k − 1 for the first element greater than x,
//! clamped to 0 … n − 2 (an inner entry starts its interval). 0 for fewer than two entries.
int GetArrayIntervalIndex(const double* array, int n, double x);
