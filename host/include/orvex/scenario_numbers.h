// Numbers in scenario lines: the one way the host and every module read and write them.
//
// Reading: a number is taken only when it is a finite decimal number within the caller's physical
// range; otherwise nothing is stored, so the caller keeps its value and logs the key's line.
// Writing: the shortest text that reads back to exactly the same double ("0" for -0), at most
// kScenarioNumberMaxChars characters, so it round-trips and fits any bounded line. A non-finite
// value is written as "nan", "inf" or "-inf"; the host's save refuses such a line, so the save
// fails loudly instead of writing a scenario that cannot be loaded.
#pragma once

#include <orvex/types.h>

#include <cfloat>
#include <initializer_list>
#include <string>
#include <string_view>

namespace orvex {

//! A closed range [min, max] of accepted values; the unit is the caller's.
struct NumberRange {
    double min;
    double max;
    constexpr bool Contains(double v) const { return v >= min && v <= max; }  // false for NaN
};

//! Every finite double.
inline constexpr NumberRange kAnyFinite{-DBL_MAX, DBL_MAX};

//! Longest text FormatScenarioNumber writes ("-2.2250738585072014e-308").
inline constexpr int kScenarioNumberMaxChars = 24;

//! One number at the start of text (blanks and tabs skipped, an optional sign). True, with value set
//! and *end (when given) just past the number, when it is finite and within range; false (value
//! and *end untouched) when text is null, holds no number, or the number is non-finite, too large
//! for a double or outside range. Text after the number is the caller's to check.
bool ReadScenarioNumber(const char* text, double& value, NumberRange range, const char** end = nullptr);

//! count numbers separated by blanks, each within range: all of them or nothing stored.
bool ReadScenarioNumbers(const char* text, double* values, int count, NumberRange range,
                         const char** end = nullptr);

//! A decimal integer within [min, max] ("1.5" and "1e9" are refused); as ReadScenarioNumber otherwise.
bool ReadScenarioInt(const char* text, int& value, int min, int max, const char** end = nullptr);

//! The shortest text that reads back to exactly v.
std::string FormatScenarioNumber(double v);

//! The numbers' texts separated by one blank ("0.5 -1 2e+20").
std::string FormatScenarioNumbers(std::initializer_list<double> values);

//! True when the text is one that a non-finite value writes or strtod reads as non-finite
//! ("nan", "-inf", "Infinity", "nan(0x1)" ...), ignoring case.
bool IsNonFiniteNumberText(std::string_view token);

}  // namespace orvex
