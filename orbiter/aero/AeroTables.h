// The orbiter's five module-wide aerodynamic tables, filled once when the module loads and
// read by every orbiter of the process.
#pragma once

#include <vector>

#include "Lookup.h"

namespace Aerodynamics {

//! Mach, angle of attack [deg], elevon [deg] -> lift, drag, pitching-moment increments.
ThreeDLookup& ElevonTable();
//! Mach, angle of attack [deg], speedbrake [%] -> basic lift, drag, pitching-moment coefficients.
ThreeDLookup& BasicTable();
//! Mach, angle of attack [deg], body flap [deg] -> lift, drag, pitching-moment increments.
ThreeDLookup& BodyFlapTable();
//! Mach, angle of attack [deg], |sideslip| [deg], speedbrake [%] -> side-force, yawing-moment,
//! rolling-moment coefficients.
FourDLookup& HorizontalTable();
//! Mach, angle of attack [deg], mean elevon [deg] -> side-force, yawing-moment, rolling-moment
//! increments per degree of differential elevon.
ThreeDLookup& AileronTable();

//! Loads the five tables from "Config/", in the order elevon, basic, body flap, horizontal, aileron;
//! logs one line for each table that failed and returns those loads.
std::vector<TableLoad> LoadModuleTables();

}  // namespace Aerodynamics
