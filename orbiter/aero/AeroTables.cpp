/*
 * Owns the five shared tables as function-local statics, each built on the first call of its
 * accessor, so callers in any translation unit get a constructed object. LoadModuleTables fills
 * them through the same accessors and reports the failures.
 */
#include "AeroTables.h"

#include <discsignals/BoundedText.h>

#include <string>

namespace Aerodynamics {

ThreeDLookup& ElevonTable() {
    static ThreeDLookup table;
    return table;
}
ThreeDLookup& BasicTable() {
    static ThreeDLookup table;
    return table;
}
ThreeDLookup& BodyFlapTable() {
    static ThreeDLookup table;
    return table;
}
FourDLookup& HorizontalTable() {
    static FourDLookup table;
    return table;
}
ThreeDLookup& AileronTable() {
    static ThreeDLookup table;
    return table;
}

std::vector<TableLoad> LoadModuleTables() {
    // Braced initialisers run left to right, so the files load in the order listed. The flag false
    // turns stored normal and axial coefficients into lift and drag; true keeps the numbers as
    // stored.
    const TableLoad loads[] = {
        ElevonTable().LoadFile("Config/Orvex_Elevon.csv", false),
        BasicTable().LoadFile("Config/Orvex_Aero.csv", false),
        BodyFlapTable().LoadFile("Config/Orvex_BodyFlap.csv", false),
        HorizontalTable().LoadFile("Config/Orvex_HorizontalAero.csv", true),
        AileronTable().LoadFile("Config/Orvex_Aileron.csv", true),
    };
    std::vector<TableLoad> failed;
    for (const TableLoad& load : loads) {
        if (load) continue;
        // One line per table that flies as zeros, so a reader of the log sees the orbiter has lost lift.
        const std::string where = load.line > 0 ? fw::BoundedFormat(32, " line %d", load.line) : "";
        fw::WriteLog(400, "ERROR: Aerodynamic table %s%s: %s; its coefficients are 0", load.file.c_str(),
                     where.c_str(), load.what.c_str());
        failed.push_back(load);
    }
    return failed;
}

}  // namespace Aerodynamics
