// The air density table of entry guidance: altitude against density, in which guidance looks up the
// altitude where the drag reference would be flown.
//
// File "Config/Orvex_Density.csv": one row per line, "altitude_m density_kg_m3", the two numbers
// separated by blanks or a comma, altitude ascending and density descending (generated from the host
// atmosphere by orvex_density_table, see scripts/make_density_table.sh). A line without two numbers is
// skipped and logged (a header or trailing blank line must not add a row at altitude 0). A table with
// fewer than two rows, or whose rows do not ascend in altitude and descend in density, is not usable:
// the load says so and guidance takes the host's atmosphere instead.
#pragma once

#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "aero/Lookup.h"

namespace dps {

class AirDensityTable {
  public:
    static constexpr const char* FILE_NAME = "Config/Orvex_Density.csv";
    static constexpr double REFERENCE_AREA_m2 = 249.9091776;  //!< wing reference area

    struct Row {
        double altitude_m = 0;
        double density_kg_m3 = 0;
    };

    //! Loads FILE_NAME; a failed load is logged once and leaves the table unusable.
    AirDensityTable();
    //! A table of the given rows (tests, fallbacks); no file.
    explicit AirDensityTable(std::vector<Row> rows);

    //! Replaces the rows with those of a root-relative file.
    Aerodynamics::TableLoad LoadFile(const std::string& path);
    //! Replaces the rows with those of a text; file names the source in the result and the log.
    Aerodynamics::TableLoad Read(std::istream& in, const std::string& file);
    //! The same for a text already read, split into lines as std::getline splits a stream.
    Aerodynamics::TableLoad ReadText(std::string_view text, const std::string& file);

    //! [m] altitude of a density: the first row's above its density, the last row's below its
    //! density, linear between the two rows that hold it. 0 for an empty table, the row's own altitude
    //! for one row; a density that is no number gives the last row's altitude (thinnest air).
    double GetAltitude(double density) const;
    //! [m] altitude at which the density equals 2 drag mass / (airspeed^2 cd area); alpha is unused.
    double GetAltitudeForDrag(double drag, double airspeed, double alpha, double mass, double cd) const;
    //! [kg/m^3] the density of that formula; 0 when airspeed or cd leave it without a value.
    static double DensityForDrag(double drag, double airspeed, double mass, double cd);

    //! At least two rows, altitude ascending, density descending.
    bool IsUsable() const { return usable_; }
    const std::vector<Row>& Rows() const { return rows_; }
    const Aerodynamics::TableLoad& LastLoad() const { return load_; }

  private:
    void Validate(const std::string& file);

    std::vector<Row> rows_;
    bool usable_ = false;
    Aerodynamics::TableLoad load_;
};

}  // namespace dps
