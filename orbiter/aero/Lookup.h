// Coefficient tables over two, three and four axes with linear interpolation.
//
// Each axis remembers the interval found last, so that consecutive lookups near one another
// do not search. Outside an axis the first or last interval extrapolates (no clamping). A table
// that is empty or incomplete (an axis with fewer than two values, sub-tables not matching the
// axis) answers 0 coefficients.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Aerodynamics {

//! The three outputs of one lookup (lift, drag, moment or side force, yaw, roll).
using Coefficients = std::array<double, 3>;

//! How a table load ended: ok, or the file, the line (1 for the first; 0 when the fault is not in one
//! line) and what was wrong there. A table that failed is left empty and answers 0 coefficients.
struct TableLoad {
    bool ok = true;
    std::string file;
    int line = 0;
    std::string what;

    explicit operator bool() const { return ok; }
    static TableLoad Failed(std::string file, int line, std::string what) {
        return {false, std::move(file), line, std::move(what)};
    }
};

//! Reads a plain decimal number at p ("-12.5", ".5", "3e-2") whose digits make a whole number of at
//! most 2^53 and whose power of ten is at most 22 either way: one multiplication or division of two
//! exact doubles, rounded once, which is the correctly rounded value std::from_chars and std::strtod
//! give. False (nothing read) for any other text (blanks, '+', hexadecimal, inf, nan, long digits),
//! which the caller then hands to its general reader; on true, next is just past the number.
bool ReadPlainNumber(const char* p, const char* end, double& value, const char*& next);

//! Appends the comma-separated numbers of line to values (emptied first); blanks around a number
//! are skipped. False at the first field that is not a number; the numbers before it stay.
bool ReadCSVLine(std::string_view line, std::vector<double>& values);

class TwoDLookup {
  public:
    TwoDLookup() = default;
    virtual ~TwoDLookup();
    // Moved, not copied, when the tables of a load grow.
    TwoDLookup(const TwoDLookup&) = default;
    TwoDLookup(TwoDLookup&&) noexcept = default;
    TwoDLookup& operator=(const TwoDLookup&) = default;
    TwoDLookup& operator=(TwoDLookup&&) noexcept = default;

    //! Appends row x with its column values and one value per column for each output; false
    //! (nothing added) when an output's length differs from the columns'.
    bool AddRow(double x, std::span<const double> columns, const std::array<std::vector<double>, 3>& outputs);
    Coefficients GetValues(double x, double y);
    //! At least two rows, each with at least two columns.
    bool IsComplete() const;
    std::size_t RowCount() const { return rowValues_.size(); }
    //! Room for rows and their column values in all (a table shaped like one already read).
    void Reserve(std::size_t rows, std::size_t values);
    std::size_t ValueCount() const { return columns_.size(); }

  private:
    Coefficients RowValues(std::size_t row, std::size_t& column, double y) const;

    // The rows lie one after another in columns_ and values_ (a few blocks for a whole table
    // rather than four per row): row i ends at rowEnds_[i] and begins where row i - 1 ends.
    std::vector<double> rowValues_;
    std::vector<std::size_t> rowEnds_;
    std::vector<double> columns_;
    std::vector<Coefficients> values_;  //!< the three outputs at each column
    std::size_t row_ = 0;      //!< cached row interval
    std::size_t column0_ = 0;  //!< cached column interval in row row_
    std::size_t column1_ = 0;  //!< cached column interval in row row_ + 1
};

class ThreeDLookup {
  public:
    ThreeDLookup() = default;
    virtual ~ThreeDLookup();
    // Moved, not copied, when the tables of a load grow.
    ThreeDLookup(const ThreeDLookup&) = default;
    ThreeDLookup(ThreeDLookup&&) noexcept = default;
    ThreeDLookup& operator=(const ThreeDLookup&) = default;
    ThreeDLookup& operator=(ThreeDLookup&&) noexcept = default;

    //! Fills the table from a file (root-relative path); a missing, malformed or incomplete file
    //! leaves the table empty and says why. Unless valuesAsStored, rows are turned from body to wind axes.
    TableLoad LoadFile(const std::string& path, bool valuesAsStored);
    //! Reads the text of one table; at an invalid or out-of-order block it logs the block and fails
    //! with the text's line (no file), keeping the blocks before it.
    TableLoad ReadTable(std::string_view text, bool valuesAsStored);
    Coefficients GetValues(double a, double x, double y);
    bool IsComplete() const;
    bool Empty() const { return axis_.empty(); }
    void Clear();

  private:
    std::vector<double> axis_;
    std::vector<TwoDLookup> tables_;
    std::size_t index_ = 0;
};

class FourDLookup {
  public:
    FourDLookup() = default;
    virtual ~FourDLookup();
    // Moved, not copied, when the tables of a load grow.
    FourDLookup(const FourDLookup&) = default;
    FourDLookup(FourDLookup&&) noexcept = default;
    FourDLookup& operator=(const FourDLookup&) = default;
    FourDLookup& operator=(FourDLookup&&) noexcept = default;

    //! Fills the table from a file as ThreeDLookup::LoadFile does; its sub-tables are separated by
    //! an empty line followed by one label line.
    TableLoad LoadFile(const std::string& path, bool valuesAsStored);
    //! Interpolates over m between the sub-tables' lookups at (s, x, y).
    Coefficients GetValues(double m, double x, double y, double s);
    bool IsComplete() const;
    bool Empty() const { return axis_.empty(); }
    void Clear();

  private:
    std::vector<double> axis_;
    std::vector<ThreeDLookup> tables_;
    std::size_t index_ = 0;
};

}  // namespace Aerodynamics
