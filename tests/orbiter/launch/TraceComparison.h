// Compares a trace CSV with a reference, column by column: rows are matched in order and must have the
// same time; a numeric cell passes within abs + rel * |reference| of its column's tolerance, a text
// cell when equal. The result names, per column, the worst error, its time and both values.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace orvex::testing {

struct Tolerance {
    double abs = 0.0;
    double rel = 0.0;
    bool angle = false;  //!< [deg] differences are taken the short way round the circle
    bool text = false;   //!< compared as text, exactly
};

struct ColumnDifference {
    std::string column;
    double worst = 0.0;    //!< the largest error (1 for a text mismatch)
    double allowed = 0.0;  //!< the tolerance at that cell
    std::string time;      //!< the time column's value in that row
    std::string reference, actual;
    bool failed = false;
};

struct TraceDifference {
    std::vector<std::string> problems;      //!< header, row count and time mismatches
    std::vector<ColumnDifference> columns;  //!< every compared column, in header order
    bool ok() const;
    //! One line per column with an error, failed ones marked, then the problems.
    std::string Describe(bool onlyFailed = false) const;
};

//! Splits CSV text into rows of cells (no quoting: the traces never quote).
std::vector<std::vector<std::string>> ReadCSV(const std::string& text);

//! Compares actual with reference. Columns of the reference missing from actual are problems; columns
//! that only actual has are ignored. Every reference column needs a tolerance (a missing one is a
//! problem), given by name.
TraceDifference CompareTraces(const std::string& reference, const std::string& actual,
                              const std::map<std::string, Tolerance>& tolerances,
                              const std::string& timeColumn = "simt_s");

}  // namespace orvex::testing
