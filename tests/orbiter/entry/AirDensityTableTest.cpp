// The air density table of entry guidance: lookups, the file's format and the shipped table.
#include <gtest/gtest.h>
#include <orvex/oapi.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

#include "OrbiterTestHost.h"
#include "gpcsw/AirDensityTable.h"

namespace entry_test {
namespace {

using dps::AirDensityTable;

// Checks the table that turns an air density into an altitude, first on rows held in memory, then
// on text read from a stream or a run file, and last on the default table against the host's
// atmosphere. A usable table has at least two rows, with altitude rising and density falling, as
// in the three rows built here. The tests that read the log, write files or query the planet use
// the host fixture; the others need no host.
AirDensityTable ThreeRows() {
    return AirDensityTable({{0.0, 1.2}, {1000.0, 1.0}, {2000.0, 0.5}});
}

TEST(AirDensityTable, LooksUpAltitudesClampedAtBothEnds) {
    const AirDensityTable t = ThreeRows();
    ASSERT_TRUE(t.IsUsable());
    // Lookups are linear between rows: 1.1 lies halfway between 1.2 and 1.0, giving 500 m.
    // Densities beyond either end take the altitude of the nearest row.
    const struct {
        double density, altitude;
    } cases[] = {{2.0, 0.0},     {1.2, 0.0},    {1.1, 500.0}, {1.0, 1000.0},
                 {0.75, 1500.0}, {0.5, 2000.0}, {0.1, 2000.0}};
    for (const auto& c : cases) EXPECT_NEAR(t.GetAltitude(c.density), c.altitude, 1e-9) << c.density;
    // NaN resolves to the top altitude instead of spreading into the guidance.
    EXPECT_EQ(t.GetAltitude(std::numeric_limits<double>::quiet_NaN()), 2000.0);
}

TEST(AirDensityTable, TableOutOfOrderIsNotUsable) {
    // The three tables break one rule each: altitude falling, density rising with altitude, and an
    // altitude repeated, which would leave an interval of no height.
    EXPECT_FALSE(AirDensityTable({{2000.0, 0.5}, {1000.0, 1.0}, {0.0, 1.2}}).IsUsable());
    EXPECT_FALSE(AirDensityTable({{0.0, 1.2}, {1000.0, 1.3}, {2000.0, 0.5}}).IsUsable());
    EXPECT_FALSE(AirDensityTable({{0.0, 1.2}, {0.0, 1.0}}).IsUsable());
}

TEST(AirDensityTable, AltitudeForDragInvertsTheDragEquation) {
    const AirDensityTable t = ThreeRows();
    // density = 2 D m / (V^2 cd S) = 1.0 kg/m^3
    const double D = 10.0, V = 100.0, cd = 0.8,
                 m = 1.0 * V * V * cd * AirDensityTable::REFERENCE_AREA_m2 / (2.0 * D);
    EXPECT_NEAR(t.GetAltitudeForDrag(D, V, 40.0, m, cd), 1000.0, 1e-6);
    // Zero speed or zero drag coefficient would put a zero in the divisor; the density is then 0.
    EXPECT_EQ(AirDensityTable::DensityForDrag(D, 0.0, m, cd), 0.0);
    EXPECT_EQ(AirDensityTable::DensityForDrag(D, V, m, 0.0), 0.0);
}

class AirDensityTableFile : public orbiter_test::OrbiterTestHost {};

TEST_F(AirDensityTableFile, ReadsBlankOrCommaSeparatedRowsAndSkipsLinesWithoutTwoNumbers) {
    // The empty row list is spelled out because a default-constructed table comes with the shipped
    // rows.
    AirDensityTable t(std::vector<AirDensityTable::Row>{});
    std::istringstream in("altitude_m density\n0 1.225\n\n1000, 1.1\n2000\t1.0\nnot a row\n");
    EXPECT_TRUE(t.Read(in, "test.csv"));
    ASSERT_EQ(t.Rows().size(), 3u);
    EXPECT_DOUBLE_EQ(t.Rows()[1].altitude_m, 1000.0);
    EXPECT_DOUBLE_EQ(t.Rows()[1].density_kg_m3, 1.1);
    EXPECT_TRUE(LoggedContaining("test.csv line 1: not an altitude and a density; skipped"));
    EXPECT_TRUE(LoggedContaining("test.csv line 6"));
}

TEST_F(AirDensityTableFile, AFileReadsLineByLineAndALineOfOneNumberBorrowsNoneFromTheNext) {
    struct Case {
        const char* text;
        std::vector<double> altitudes;
        int skippedLine;  // 0: none
    };
    // Reading numbers straight across line breaks would pair 500 with the 1000 of the next line
    // and lose a good row. The cases also cover Windows line ends and a last line without a break.
    const Case cases[] = {
        {"0 1.2\n500\n1000 1.0\n2000 0.5", {0.0, 1000.0, 2000.0}, 2},  // the last line has no break
        {"0 1.2\n500,\n1000 1.0\n2000 0.5\n", {0.0, 1000.0, 2000.0}, 2},
        {"0 1.2\r\n1000 1.0\r\n\r\n2000 0.5\r\n", {0.0, 1000.0, 2000.0}, 0},
        {"\n\n0 1.2\n1000 1.0\n\n", {0.0, 1000.0}, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A separate name for each case keeps a message logged for one file from satisfying the
        // check for another.
        const std::string name = "Config/Density" + std::to_string(n++) + ".csv";
        WriteRunFile(name, c.text);
        AirDensityTable t(std::vector<AirDensityTable::Row>{});
        EXPECT_TRUE(t.LoadFile(name)) << c.text;
        std::vector<double> altitudes;
        for (const AirDensityTable::Row& row : t.Rows()) altitudes.push_back(row.altitude_m);
        EXPECT_EQ(altitudes, c.altitudes) << c.text;
        if (c.skippedLine != 0) {
            EXPECT_TRUE(LoggedContaining(name + " line " + std::to_string(c.skippedLine) +
                                         ": not an altitude and a density; skipped"))
                << c.text;
        }
    }
}

TEST_F(AirDensityTableFile, EmptyOrMissingTableIsLoggedAndUnusable) {
    AirDensityTable empty(std::vector<AirDensityTable::Row>{});
    std::istringstream in("");
    EXPECT_FALSE(empty.Read(in, "empty.csv"));
    EXPECT_FALSE(empty.IsUsable());
    // Lookups still answer on an unusable table: 0 with no rows, and the only row's altitude with
    // one.
    EXPECT_EQ(empty.GetAltitude(1.0), 0.0);
    EXPECT_TRUE(LoggedContaining("empty.csv: fewer than two rows"));

    AirDensityTable missing(std::vector<AirDensityTable::Row>{});
    EXPECT_FALSE(missing.LoadFile("Config/NoSuchDensity.csv"));
    EXPECT_FALSE(missing.IsUsable());
    EXPECT_TRUE(LoggedContaining("Config/NoSuchDensity.csv: cannot be opened"));

    const AirDensityTable one({{500.0, 1.0}});
    EXPECT_FALSE(one.IsUsable());
    EXPECT_EQ(one.GetAltitude(0.2), 500.0);
}

TEST_F(AirDensityTableFile, ShippedTableAgreesWithTheHostAtmosphere) {
    const AirDensityTable t;
    ASSERT_TRUE(t.IsUsable()) << t.LastLoad().what;
    OBJHANDLE earth = oapiGetGbodyByName("Earth");
    ASSERT_NE(earth, nullptr);
    for (double h : {5000.0, 30000.0, 60000.0, 85000.0, 110000.0}) {
        ATMPARAM prm{};
        // The host takes a distance from the planet's centre, so its radius is added to the
        // altitude. The density it returns must lead back to the same altitude within 150 m.
        oapiGetPlanetAtmParams(earth, oapiGetSize(earth) + h, 0.0, 0.0, &prm);
        EXPECT_NEAR(t.GetAltitude(prm.rho), h, 150.0) << h;
    }
}

}  // namespace
}  // namespace entry_test
