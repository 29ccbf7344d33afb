/*
 * Compares two CSV traces cell by cell, the reference against the actual one, under a tolerance
 * stated for each column. Both texts are split into rows, with row 0 as the header, and columns
 * are matched by name, so their order may differ. Structural faults are collected as problems and
 * numeric or text deviations as one entry per column; either kind makes the result not ok.
 */
#include "TraceComparison.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "runner/vessel_text.h"

namespace orvex::testing {

namespace {

// Accepts a cell only if strtod consumes all of it and the value is finite, so "1.5x", "nan" and
// "inf" are left to be compared as text.
bool Number(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return *end == '\0' && std::isfinite(value);
}

}  // namespace

bool TraceDifference::ok() const {
    // A problem fails the comparison even when every compared column is within tolerance.
    if (!problems.empty()) return false;
    for (const ColumnDifference& c : columns)
        if (c.failed) return false;
    return true;
}

std::string TraceDifference::Describe(bool onlyFailed) const {
    std::string out;
    char line[512];
    for (const ColumnDifference& c : columns) {
        // Columns without any deviation are left out even of the full listing.
        if (c.worst == 0.0 || (onlyFailed && !c.failed)) continue;
        std::snprintf(line, sizeof line,
                      "%s %-24s worst error %-12g (allowed %g) at time %s: reference %s, actual %s\n",
                      c.failed ? "FAIL" : "ok  ", c.column.c_str(), c.worst, c.allowed, c.time.c_str(),
                      c.reference.c_str(), c.actual.c_str());
        out += line;
    }
    for (const std::string& p : problems) out += "PROBLEM " + p + "\n";
    return out;
}

std::vector<std::vector<std::string>> ReadCSV(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // getline leaves the carriage return of a CRLF ending, which would otherwise become part
        // of the last cell.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        rows.push_back(runner::SplitCommas(line));
    }
    return rows;
}

// Only the reference's columns are walked: one missing from the trace or without a tolerance is a
// problem, while extra trace columns are ignored. The time column is compared like the others and
// needs a tolerance too.
TraceDifference CompareTraces(const std::string& reference, const std::string& actual,
                              const std::map<std::string, Tolerance>& tolerances,
                              const std::string& timeColumn) {
    TraceDifference d;
    const auto ref = ReadCSV(reference), act = ReadCSV(actual);
    if (ref.empty() || act.empty()) {
        d.problems.push_back(ref.empty() ? "the reference is empty" : "the trace is empty");
        return d;
    }
    auto index = [](const std::vector<std::string>& header, const std::string& name) {
        for (std::size_t i = 0; i < header.size(); ++i)
            if (header[i] == name) return static_cast<long>(i);
        return -1L;
    };
    const long refTime = index(ref[0], timeColumn), actTime = index(act[0], timeColumn);
    if (refTime < 0 || actTime < 0) d.problems.push_back("no time column " + timeColumn);
    if (ref.size() != act.size())
        d.problems.push_back("the reference has " + std::to_string(ref.size() - 1) + " rows, the trace " +
                             std::to_string(act.size() - 1));
    // With unequal row counts the shared rows are still compared, so the report also shows where
    // values differ.
    const std::size_t rows = std::min(ref.size(), act.size());
    // A missing column (-1) or a short row reads as an empty cell instead of indexing out of
    // range.
    auto cell = [](const std::vector<std::string>& row, long i) {
        return i >= 0 && static_cast<std::size_t>(i) < row.size() ? row[static_cast<std::size_t>(i)]
                                                                  : std::string();
    };
    if (refTime >= 0 && actTime >= 0)
        for (std::size_t r = 1; r < rows; ++r)
            if (cell(ref[r], refTime) != cell(act[r], actTime)) {
                d.problems.push_back("row " + std::to_string(r) + " is at time " + cell(act[r], actTime) +
                                     ", the reference's at " + cell(ref[r], refTime));
                // One shifted row usually puts all later ones out of step, so only the first
                // mismatch is reported.
                break;
            }

    for (std::size_t c = 0; c < ref[0].size(); ++c) {
        const std::string& name = ref[0][c];
        const long a = index(act[0], name);
        if (a < 0) {
            d.problems.push_back("the trace has no column " + name);
            continue;
        }
        const auto tol = tolerances.find(name);
        if (tol == tolerances.end()) {
            d.problems.push_back("no tolerance is stated for column " + name);
            continue;
        }
        ColumnDifference diff;
        diff.column = name;
        for (std::size_t r = 1; r < rows; ++r) {
            const std::string want = cell(ref[r], static_cast<long>(c)), got = cell(act[r], a);
            double error = 0.0, allowed = 0.0;
            double x = 0.0, y = 0.0;
            if (!tol->second.text && Number(want, x) && Number(got, y)) {
                error = std::abs(y - x);
                // Takes the short way round the circle: 359.9 against 0.1 differs by 359.8, which
                // becomes 0.2.
                if (tol->second.angle) error = std::abs(std::remainder(y - x, 360.0));
                // The relative part scales with the reference value: abs 0.01 and rel 0.001 at x =
                // -200 allow 0.21.
                allowed = tol->second.abs + tol->second.rel * std::abs(x);
            } else if (want != got) {
                // Allowed stays 0 on this path, so a mismatch fails whatever the column's
                // tolerance.
                error = 1.0;  // a text, or a number against an empty or unreadable cell
            }
            const bool fails = error > allowed;
            // The worst failure is kept; among passing cells, the largest error.
            const bool worse = (fails && !diff.failed) || (fails == diff.failed && error > diff.worst);
            // For example, a passing error of 0.4 gives way to a failing 0.2, and a later passing
            // 0.45 does not replace that.
            if (!worse) continue;
            diff.worst = error;
            diff.allowed = allowed;
            diff.failed = fails;
            diff.time = refTime >= 0 ? cell(ref[r], refTime) : std::to_string(r);
            diff.reference = want.empty() ? "(empty)" : want;
            diff.actual = got.empty() ? "(empty)" : got;
        }
        d.columns.push_back(diff);
    }
    return d;
}

}  // namespace orvex::testing
