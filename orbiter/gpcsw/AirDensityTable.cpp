/*
 * Finds the altitude at which the air is dense enough to produce a given drag acceleration, by
 * inverse lookup in a table of altitude and density rows. The rows come from a file, a stream or
 * the caller's own vector. Text input passes through one line parser, and rows from any source are
 * then checked for order, which settles the usable flag and the load report. A failed load throws
 * nothing: it is logged and reported through that flag, which callers test before choosing this
 * table. The lookups read only the rows, not the flag.
 */
#include "gpcsw/AirDensityTable.h"

#include <math/Interpolation.h>
#include <orvex/oapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <iterator>
#include <string>
#include <utility>

namespace dps {

namespace {

//! Two numbers at the start of a line, separated by blanks and at most one comma; the rest of the
//! line is not read.
bool ParseRow(const std::string& line, AirDensityTable::Row& row) {
    const char* p = line.c_str();
    const char* const lineEnd = p + line.size();
    // A plain decimal number without strtod's set-up; anything else as strtod reads it.
    auto number = [&p, lineEnd](double& value) {
        const char* next = nullptr;
        if (!Aerodynamics::ReadPlainNumber(p, lineEnd, value, next)) {
            char* end = nullptr;
            value = std::strtod(p, &end);
            // strtod leaves end at the start when it converts nothing, so this is the sign of a
            // missing number.
            if (end == p) return false;
            next = end;
        }
        p = next;
        return true;
    };
    double altitude = 0.0, density = 0.0;
    if (!number(altitude)) return false;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == ',') ++p;
    if (!number(density)) return false;
    // strtod also accepts words such as "inf" and "nan", which would break the ordering and the
    // interpolation.
    if (!std::isfinite(altitude) || !std::isfinite(density)) return false;
    // Written only when both numbers are good, so a rejected line leaves the caller's row
    // untouched.
    row = {altitude, density};
    return true;
}

// The carriage return counts as blank, so empty lines of a file with CRLF endings are skipped
// silently instead of being logged as bad rows.
bool IsBlank(const std::string& line) {
    for (unsigned char c : line)
        if (c != ' ' && c != '\t' && c != '\r') return false;
    return true;
}

void Log(const std::string& text) {
    oapiWriteLog(text.c_str());
}

}  // namespace

AirDensityTable::AirDensityTable() {
    LoadFile(FILE_NAME);
}

AirDensityTable::AirDensityTable(std::vector<Row> rows) : rows_(std::move(rows)) {
    Validate("(rows)");
}

Aerodynamics::TableLoad AirDensityTable::LoadFile(const std::string& path) {
    char real[1024] = {};
    std::FILE* file = nullptr;
    if (oapiResolvePath(path.c_str(), real, sizeof real) && real[0] != '\0') file = std::fopen(real, "r");
    if (file == nullptr) {
        // Rows of an earlier load are dropped too, so a failed reload cannot go on answering with
        // old data.
        rows_.clear();
        usable_ = false;
        load_ = Aerodynamics::TableLoad::Failed(path, 0, "cannot be opened");
        Log("(AirDensityTable::LoadFile) " + path +
            ": cannot be opened; entry guidance uses the host atmosphere");
        return load_;
    }
    // Read whole, so the lines are taken from the text instead of one stream read each.
    std::string text;
    char chunk[4096];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
    std::fclose(file);
    return ReadText(text, path);
}

Aerodynamics::TableLoad AirDensityTable::Read(std::istream& in, const std::string& file) {
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ReadText(text, file);
}

Aerodynamics::TableLoad AirDensityTable::ReadText(std::string_view text, const std::string& file) {
    rows_.clear();
    load_ = {};
    load_.file = file;
    std::string line;  // each line with its closing NUL, as the row parser reads it
    int number = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        // Without a final newline find returns npos, and min cuts it to the text size. For "a\nb"
        // the ends are 1 and 3; pos then becomes 4 and the loop stops.
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        line.assign(text.substr(pos, end - pos));
        pos = end + 1;
        // Counted before blank lines are skipped, so the logged number matches the line in the
        // file.
        ++number;
        if (IsBlank(line)) continue;
        Row row;
        if (!ParseRow(line, row)) {
            // Such a line once read as a row at altitude 0, which pulled thin-air lookups to the ground.
            Log("(AirDensityTable::Read) " + file + " line " + std::to_string(number) +
                ": not an altitude and a density; skipped");
            continue;
        }
        rows_.push_back(row);
    }
    Validate(file);
    return load_;
}

// Altitude must rise and density fall strictly from row to row, so that each density belongs to
// one altitude. The negated comparisons also reject NaN, which can arrive through the vector
// constructor. The row number in the message counts kept rows from 1, not file lines.
void AirDensityTable::Validate(const std::string& file) {
    usable_ = false;
    if (rows_.size() < 2) {
        load_ = Aerodynamics::TableLoad::Failed(file, 0, "fewer than two rows");
    } else {
        usable_ = true;
        for (std::size_t i = 1; i < rows_.size(); ++i) {
            if (!(rows_[i].altitude_m > rows_[i - 1].altitude_m) ||
                !(rows_[i].density_kg_m3 < rows_[i - 1].density_kg_m3)) {
                usable_ = false;
                load_ = Aerodynamics::TableLoad::Failed(
                    file, 0,
                    "row " + std::to_string(i + 1) + " does not ascend in altitude and descend in density");
                break;
            }
        }
        if (usable_) load_ = {true, file, 0, {}};
    }
    if (!usable_)
        Log("(AirDensityTable) " + file + ": " + load_.what + "; entry guidance uses the host atmosphere");
}

// Densities beyond either end take the altitude of that end, without extrapolation. A non-finite
// density gives the last altitude, and an empty table gives 0.
double AirDensityTable::GetAltitude(double density) const {
    if (rows_.empty()) return 0.0;
    const Row& first = rows_.front();
    const Row& last = rows_.back();
    if (!std::isfinite(density)) return last.altitude_m;
    if (density >= first.density_kg_m3) return first.altitude_m;
    if (density <= last.density_kg_m3) return last.altitude_m;
    for (std::size_t i = 0; i + 1 < rows_.size(); ++i) {
        const Row& a = rows_[i];
        const Row& b = rows_[i + 1];
        if (density == a.density_kg_m3) return a.altitude_m;
        // Both directions are accepted, so rows that failed the order check can still bracket a
        // density; the first matching interval from the start of the table wins.
        const bool between = (a.density_kg_m3 < density && density < b.density_kg_m3) ||
                             (b.density_kg_m3 < density && density < a.density_kg_m3);
        // Linear in density: between 1.2 kg/m^3 at 0 m and 1.0 at 2000 m, a density of 1.1 gives
        // 1000 m.
        if (between)
            return LinearInterpolate(a.density_kg_m3, a.altitude_m, b.density_kg_m3, b.altitude_m, density);
    }
    return last.altitude_m;
}

// Solves drag * mass = 0.5 * density * airspeed^2 * cd * area for density, where drag is an
// acceleration. With drag 5, mass 90000 and a denominator of 9e9 the result is 1e-4 kg/m^3.
double AirDensityTable::DensityForDrag(double drag, double airspeed, double mass, double cd) {
    const double denominator = airspeed * airspeed * cd * REFERENCE_AREA_m2;
    // The negated test also catches NaN. The 0 returned here leads GetAltitude to the top of a
    // table of positive densities.
    if (!(std::fabs(denominator) > 1e-9)) return 0.0;
    const double density = 2.0 * drag * mass / denominator;
    return std::isfinite(density) ? density : 0.0;
}

// The unnamed parameter is the angle of attack, which has no effect on the result; its influence
// has to come in through cd.
double AirDensityTable::GetAltitudeForDrag(double drag, double airspeed, double, double mass,
                                           double cd) const {
    return GetAltitude(DensityForDrag(drag, airspeed, mass, cd));
}

}  // namespace dps
