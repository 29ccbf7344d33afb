/*
 * Loads coefficient tables from CSV text and interpolates them linearly over two, three or four
 * axes. The tables nest: a four-axis table holds one three-axis table per axis value, which holds
 * one two-axis table per value of its own axis. Loading reads the whole file, parses views of its
 * lines and checks completeness; a failure clears the table, whose lookups then give zeros. A
 * lookup descends into the two sub-tables around the value and blends their results. Lookups also
 * remember the intervals they found, so reading a table changes it.
 */
#include "Lookup.h"

#include <discsignals/BoundedText.h>
#include <math/Interpolation.h>
#include <orvex/oapi.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>
#include <sstream>
#include <string_view>

namespace Aerodynamics {

namespace {

constexpr Coefficients ZERO{0.0, 0.0, 0.0};

//! Interval [axis[i], axis[i + 1]] for v: the cached one while v lies in it (both ends
//! included), else a fresh search. The axis holds at least two values.
std::size_t Interval(std::span<const double> axis, std::size_t& cache, double v) {
    // The size test matters because one cache serves rows of different lengths: an index of 5 left
    // by a row of 8 columns must not be used on a row of 4.
    if (cache + 1 < axis.size() && axis[cache] <= v && v <= axis[cache + 1]) return cache;
    // Callers read axis[i + 1], so the index must not go beyond size - 2.
    cache = static_cast<std::size_t>(GetIntervalIndex(axis, v));
    return cache;
}

Coefficients Lerp(double x0, const Coefficients& y0, double x1, const Coefficients& y1, double x) {
    return {LinearInterpolate(x0, y0[0], x1, y1[0], x), LinearInterpolate(x0, y0[1], x1, y1[1], x),
            LinearInterpolate(x0, y0[2], x1, y1[2], x)};
}

//! Every sub-table complete, one per axis value, on an axis of at least two values.
template <class Table>
bool AxisComplete(const std::vector<double>& axis, const std::vector<Table>& tables) {
    // The sizes can differ in a four-axis table, whose axis comes from the first line of the file
    // while its sub-tables come from the blocks below.
    if (axis.size() < 2 || tables.size() != axis.size()) return false;
    return std::all_of(tables.begin(), tables.end(), [](const Table& t) { return t.IsComplete(); });
}

//! Interpolates over an axis between the lookups of the two sub-tables around v.
template <class Table, class Lookup>
Coefficients AcrossAxis(const std::vector<double>& axis, std::vector<Table>& tables, std::size_t& cache,
                        double v, Lookup lookup) {
    if (axis.size() < 2 || tables.size() != axis.size()) return ZERO;
    const std::size_t i = Interval(axis, cache, v);
    // Both lookups finish before the blend; halfway between two axis values the result is the mean
    // of the two sub-tables' coefficients.
    return Lerp(axis[i], lookup(tables[i]), axis[i + 1], lookup(tables[i + 1]), v);
}

//! The lines of a text as std::getline gives them (the last one needs no closing line break), each
//! without one closing carriage return. The lines are views into the text.
class Lines {
  public:
    explicit Lines(std::string_view text) : text_(text) {}
    bool Next(std::string_view& line) {
        if (pos_ >= text_.size()) return false;
        // Without a further line break, find gives npos and the minimum makes the rest of the text
        // the last line.
        const std::size_t end = std::min(text_.find('\n', pos_), text_.size());
        line = text_.substr(pos_, end - pos_);
        // This may step one past the end of the text, which the >= test above accepts. "a\n"
        // therefore gives one line, not a second empty one.
        pos_ = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return true;
    }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// An empty line counts as blank. The characters are taken as unsigned because std::isspace is
// undefined for negative values other than EOF.
bool IsBlank(std::string_view line) {
    for (unsigned char c : line)
        if (!std::isspace(c)) return false;
    return true;
}

//! A line of the log as a C string ends at its first NUL, as the line read from a stream did.
void LogLine(std::string_view line) {
    oapiWriteLog(std::string(line).c_str());
}

//! Reads a whole root-relative file through the host's path rules, so that its lines are parsed in place.
bool ReadTableFile(const std::string& path, std::string& text) {
    char real[1024] = {};
    std::FILE* file = nullptr;
    // A path that does not resolve and a file that does not open both end in the null check below.
    // Binary mode leaves carriage returns in place for Lines to strip.
    if (oapiResolvePath(path.c_str(), real, sizeof real) && real[0] != '\0') file = std::fopen(real, "rb");
    if (file == nullptr) {
        oapiWriteLog("ERROR: Could not find aerodynamic data file");
        oapiWriteLog(path.c_str());
        return false;
    }
    oapiWriteLog("Loading aerodynamic data from file");
    oapiWriteLog(path.c_str());
    char chunk[4096];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
    std::fclose(file);
    return true;
}

TableLoad Incomplete(const std::string& path) {
    return TableLoad::Failed(
        path, 0, "the table is incomplete: an axis of fewer than two values or a sub-table missing");
}

//! The blanks of the "C" locale, which std::isspace would test through the locale for every character.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

// Quick reader for short decimal numbers. It gathers all digits into one integer and scales it
// once by a power of ten: "-12.5e1" gives digits 125 and exponent -1 + 1 = 0, so -125. False means
// only that this path does not handle the text; value and next are then untouched and ReadCSVLine
// tries std::from_chars.
bool ReadPlainNumber(const char* p, const char* end, double& value, const char*& next) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr std::uint64_t kExactLimit = std::uint64_t{1} << 53;
    // Nineteen digits always fit 64 bits; a longer run may wrap, and is refused by its count.
    constexpr std::ptrdiff_t kMaxDigits = 19;
    // The digit at p, or a value above 9 for any other character.
    auto digitAt = [](const char* at) {
        // Characters below '0' wrap round to huge unsigned values, so one comparison with 9
        // rejects both sides.
        return static_cast<unsigned>(static_cast<unsigned char>(*at)) - '0';
    };
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    std::uint64_t digits = 0;
    const char* const wholeBegin = p;
    for (unsigned d = 0; p < end && (d = digitAt(p)) <= 9; ++p) digits = digits * 10 + d;
    std::ptrdiff_t count = p - wholeBegin;
    std::ptrdiff_t fractionDigits = 0;
    if (p < end && *p == '.') {
        const char* const fractionBegin = ++p;
        // The fraction goes on filling the same integer: "12.5" becomes 125 with one fraction
        // digit.
        for (unsigned d = 0; p < end && (d = digitAt(p)) <= 9; ++p) digits = digits * 10 + d;
        fractionDigits = p - fractionBegin;
    }
    count += fractionDigits;
    // Leading zeros count towards the nineteen digits as well. A sign or point without digits has
    // a count of 0.
    if (count == 0 || count > kMaxDigits || digits > kExactLimit) return false;
    int exponent = -static_cast<int>(fractionDigits);
    if (p < end && (*p == 'x' || *p == 'X')) return false;  // a hexadecimal number to strtod
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        const bool negativeExponent = q < end && *q == '-';
        if (q < end && (*q == '-' || *q == '+')) ++q;
        // For "1e" or "1e+" the fallback reads just the 1, and ReadCSVLine then rejects the line
        // at the "e", which is no comma.
        if (q == end || *q < '0' || *q > '9') return false;
        int e = 0;
        for (; q < end && *q >= '0' && *q <= '9'; ++q) {
            // Stops a long exponent before it can overflow: e is at most 100 before the last step,
            // so never above 1009.
            if (e > 100) return false;
            e = e * 10 + (*q - '0');
        }
        // "1.5e3" has digits 15 and exponent -1 + 3 = 2, giving 1500.
        exponent += negativeExponent ? -e : e;
        p = q;
    }
    // 1e22 is the largest power of ten a double holds exactly. With both operands exact, the
    // single operation below rounds only once, which is why negative exponents divide instead of
    // multiplying by an inexact 0.1 or 0.01.
    if (exponent < -22 || exponent > 22) return false;
    const double whole = static_cast<double>(digits);  // exact below 2^53
    const double magnitude = exponent < 0 ? whole / kPowers[-exponent] : whole * kPowers[exponent];
    value = negative ? -magnitude : magnitude;
    next = p;
    return true;
}

// Parses comma-separated finite numbers, replacing the former contents of values. A blank line
// succeeds with no values, so callers must check the count where they need one.
bool ReadCSVLine(std::string_view line, std::vector<double>& values) {
    values.clear();
    const char* p = line.data();
    const char* end = p + line.size();
    for (;;) {
        while (p < end && IsSpace(*p)) ++p;
        // std::from_chars does not accept a leading plus sign.
        if (p < end && *p == '+') ++p;
        double v = 0.0;
        const char* next = nullptr;
        if (!ReadPlainNumber(p, end, v, next)) {
            const auto [after, ec] = std::from_chars(p, end, v);
            // Reaching the end is fine only before the first number: "" passes, while "1,2," fails
            // because a comma promises another value. Infinities and NaN are refused here too.
            if (ec != std::errc() || !std::isfinite(v)) return p == end && values.empty();
            next = after;
        }
        values.push_back(v);
        p = next;
        while (p < end && IsSpace(*p)) ++p;
        if (p == end) return true;
        if (*p != ',') return false;
        ++p;
    }
}

// ---- two axes ----

TwoDLookup::~TwoDLookup() = default;

// Rows lie end to end in columns_ and values_, and rowEnds_ holds the running end: rows of 3 and 2
// columns give 3 and 5, so the second row covers entries 3 and 4. The lengths are checked before
// anything is stored, so a refused row leaves the table unchanged. Rows are expected in ascending
// x, as the interval search needs.
bool TwoDLookup::AddRow(double x, std::span<const double> columns,
                        const std::array<std::vector<double>, 3>& outputs) {
    for (const auto& out : outputs)
        if (out.size() != columns.size()) return false;
    rowValues_.push_back(x);
    columns_.insert(columns_.end(), columns.begin(), columns.end());
    for (std::size_t j = 0; j < columns.size(); ++j)
        values_.push_back({outputs[0][j], outputs[1][j], outputs[2][j]});
    rowEnds_.push_back(columns_.size());
    return true;
}

void TwoDLookup::Reserve(std::size_t rows, std::size_t values) {
    rowValues_.reserve(rows);
    rowEnds_.reserve(rows);
    columns_.reserve(values);
    values_.reserve(values);
}

// Complete means at least two rows of at least two columns each, the least that forms an interval
// in both directions.
bool TwoDLookup::IsComplete() const {
    if (rowValues_.size() < 2) return false;
    std::size_t begin = 0;
    for (const std::size_t end : rowEnds_) {
        if (end - begin < 2) return false;
        begin = end;
    }
    return true;
}

Coefficients TwoDLookup::RowValues(std::size_t row, std::size_t& column, double y) const {
    const std::size_t begin = row == 0 ? 0 : rowEnds_[row - 1];
    const std::span<const double> columns(columns_.data() + begin, rowEnds_[row] - begin);
    if (columns.size() < 2) return ZERO;
    // The index j counts from the start of this row, so begin must be added to reach its values.
    const std::size_t j = Interval(columns, column, y);
    const Coefficients& lo = values_[begin + j];
    const Coefficients& hi = values_[begin + j + 1];
    Coefficients c;
    for (std::size_t k = 0; k < 3; ++k) c[k] = LinearInterpolate(columns[j], lo[k], columns[j + 1], hi[k], y);
    return c;
}

Coefficients TwoDLookup::GetValues(double x, double y) {
    if (rowValues_.size() < 2) return ZERO;
    const std::size_t i = Interval(rowValues_, row_, x);
    // Each of the two rows has its own column cache, since their column values may differ.
    const Coefficients lo = RowValues(i, column0_, y);
    const Coefficients hi = RowValues(i + 1, column1_, y);
    return Lerp(rowValues_[i], lo, rowValues_[i + 1], hi, x);
}

// ---- three axes ----

ThreeDLookup::~ThreeDLookup() = default;

void ThreeDLookup::Clear() {
    axis_.clear();
    tables_.clear();
    index_ = 0;
}

bool ThreeDLookup::IsComplete() const {
    return AxisComplete(axis_, tables_);
}

// The first line holds the column values; after it come blocks of four lines, a header "a, x" and
// three output lines with one number per column. Blocks sharing a become rows of one sub-table.
// The caller must clear the table first, check completeness afterwards and add the file name to
// the result.
TableLoad ThreeDLookup::ReadTable(std::string_view text, bool valuesAsStored) {
    Lines in(text);
    std::string_view line;
    std::vector<double> columns;
    // Empty text is no fault here; the caller's completeness check turns it away.
    if (!in.Next(line)) return {};
    if (!ReadCSVLine(line, columns)) {
        oapiWriteLog("ERROR: Invalid aerodynamic data file \nData block at line 1");
        LogLine(line);
        return TableLoad::Failed({}, 1, "the column values are no list of numbers");
    }

    // Line of the current block's header, counted from 1 within this text: 2, 6, 10 and so on.
    int lineCounter = 2;
    double previousA = -100.0, previousX = -100.0;
    std::vector<double> header;
    std::array<std::vector<double>, 3> outputs;  // reused by every block
    while (in.Next(line)) {  // the text ends where a header would begin
        bool valid = true;
        std::string what;
        int faultLine = lineCounter;
        if (IsBlank(line)) {
            // Blank lines after the last block end the text; anywhere else a blank header is invalid.
            std::string_view rest;
            while (valid && in.Next(rest)) valid = IsBlank(rest);
            if (valid) break;
        }

        valid = valid && ReadCSVLine(line, header) && header.size() == 2;
        if (!valid) what = "the block header is not two numbers";
        for (std::size_t k = 0; valid && k < 3; ++k) {
            faultLine = lineCounter + static_cast<int>(k) + 1;
            if (!in.Next(line)) {
                valid = false;
                what = "the block ends before its three output lines";
                break;
            }
            outputs[k].reserve(columns.size());
            valid = ReadCSVLine(line, outputs[k]) && outputs[k].size() == columns.size();
            if (!valid)
                what = fw::BoundedFormat(128, "output line %zu holds no %zu numbers, one per column", k + 1,
                                         columns.size());
        }
        if (!valid) {
            fw::WriteLog(400, "ERROR: Invalid aerodynamic data file \nData block at line %d", lineCounter);
            LogLine(line);
            return TableLoad::Failed({}, faultLine, what);
        }

        const double a = header[0], x = header[1];
        // Lookups need ascending axes. After (0.6, 10) the block (0.6, 5) is refused, while (0.8,
        // -10) passes because x may start again when a grows.
        if (a < previousA || (std::fabs(a - previousA) <= 0.0001 && x < previousX)) {
            std::ostringstream msg;
            msg << "ERROR: Incorrect data order \nMach: " << a << " AOA: " << x << "\nData block at line "
                << lineCounter;
            oapiWriteLog(msg.str().c_str());
            std::ostringstream order;
            order << "the block (" << a << ", " << x << ") is out of order";
            return TableLoad::Failed({}, lineCounter, order.str());
        }
        previousA = a;
        previousX = x;

        // Headers (0.6, 0), (0.6, 5), (0.8, 0) open two sub-tables, the first with two rows.
        if (axis_.empty() || a != axis_.back()) {
            axis_.push_back(a);
            tables_.emplace_back();
            // The sub-tables of one file mostly share a shape: grow each once, not row by row.
            if (tables_.size() > 1) {
                const TwoDLookup& previous = tables_[tables_.size() - 2];
                tables_.back().Reserve(previous.RowCount(), previous.ValueCount());
            }
        }
        if (!valuesAsStored) {
            // Body-axis normal and axial coefficients become lift and drag at alpha = x.
            const double alpha = x * RAD;
            const double ca = std::cos(alpha), sa = std::sin(alpha);
            for (std::size_t j = 0; j < columns.size(); ++j) {
                // Both inputs are copied first, because the lift overwrites the normal coefficient
                // that the drag still needs. The third output, the moment, is not converted.
                const double n = outputs[0][j], ax = outputs[1][j];
                outputs[0][j] = n * ca - ax * sa;
                outputs[1][j] = n * sa + ax * ca;
            }
        }
        // The row cannot be refused: every output was checked against the column count above.
        tables_.back().AddRow(x, columns, outputs);
        lineCounter += 4;
    }
    return {};
}

TableLoad ThreeDLookup::LoadFile(const std::string& path, bool valuesAsStored) {
    // Clearing first keeps a second load from appending to the rows of the first.
    Clear();
    std::string text;
    if (!ReadTableFile(path, text)) return TableLoad::Failed(path, 0, "the file cannot be opened");
    TableLoad load = ReadTable(text, valuesAsStored);
    load.file = path;
    // Checked only after a clean parse, so that a fault with its line number is not replaced by
    // the general message.
    if (load && !IsComplete()) load = Incomplete(path);
    if (!load) Clear();
    return load;
}

Coefficients ThreeDLookup::GetValues(double a, double x, double y) {
    return AcrossAxis(axis_, tables_, index_, a, [x, y](TwoDLookup& t) { return t.GetValues(x, y); });
}

// ---- four axes ----

FourDLookup::~FourDLookup() = default;

void FourDLookup::Clear() {
    axis_.clear();
    tables_.clear();
    index_ = 0;
}

bool FourDLookup::IsComplete() const {
    return AxisComplete(axis_, tables_);
}

TableLoad FourDLookup::LoadFile(const std::string& path, bool valuesAsStored) {
    Clear();
    std::string file;
    if (!ReadTableFile(path, file)) return TableLoad::Failed(path, 0, "the file cannot be opened");

    Lines in(file);
    std::string_view line;
    bool valid = in.Next(line);
    if (valid) valid = ReadCSVLine(line, axis_);
    if (!valid) {
        oapiWriteLog("ERROR: Invalid aerodynamic data file \nData block at line 1");
        LogLine(line);
        Clear();
        return TableLoad::Failed(path, 1, "the axis values are no list of numbers");
    }
    in.Next(line);  // two description lines
    in.Next(line);
    int fileLine = 3;

    // A sub-table's faults are reported at their line in the file.
    TableLoad load;
    int blockStart = fileLine + 1;
    auto readBlock = [&](std::string_view block) {
        tables_.emplace_back();
        load = tables_.back().ReadTable(block, valuesAsStored);
        if (!load) load.line += blockStart - 1;
        return static_cast<bool>(load);
    };

    // Each line of a block loses one closing carriage return here and one more in ReadTable.
    std::string text;
    int linesRead = 0;
    while (valid && in.Next(line)) {
        ++linesRead;
        ++fileLine;
        // Only a truly empty line closes a block; one holding spaces stays in the text for
        // ReadTable to judge.
        if (!line.empty()) {
            text += line;
            text += '\n';
            continue;
        }
        valid = readBlock(text);
        fw::WriteLog(400, "Read 3D table block ending at %d", linesRead);
        text.clear();
        if (in.Next(line)) ++fileLine;  // label line of the next block
        blockStart = fileLine + 1;
    }
    // The last block may end with the file instead of an empty line.
    if (valid && !text.empty()) valid = readBlock(text);

    load.file = path;
    // This also catches a file with more or fewer blocks than axis values.
    if (load && !IsComplete()) load = Incomplete(path);
    if (!load) Clear();
    return load;
}

Coefficients FourDLookup::GetValues(double m, double x, double y, double s) {
    // The last argument s is the outer axis of each sub-table, so it goes first: s picks the
    // two-axis tables, x their rows and y the columns.
    return AcrossAxis(axis_, tables_, index_, m, [x, y, s](ThreeDLookup& t) { return t.GetValues(s, x, y); });
}

}  // namespace Aerodynamics
