#include "AeroTables.h"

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

void LoadModuleTables() {
    ElevonTable().LoadFile("Config/Orvex_Elevon.csv", false);
    BasicTable().LoadFile("Config/Orvex_Aero.csv", false);
    BodyFlapTable().LoadFile("Config/Orvex_BodyFlap.csv", false);
    HorizontalTable().LoadFile("Config/Orvex_HorizontalAero.csv", true);
    AileronTable().LoadFile("Config/Orvex_Aileron.csv", true);
}

}  // namespace Aerodynamics
