/*
 * Turns flight state and aerosurface positions into the coefficients the host asks for, by summing
 * lookups in the shared tables. The two orbiter callbacks read their surfaces from the context and
 * give zeros without a vessel or from the cutoff altitude up; the stack callback scales the
 * vertical coefficients and has no such cutoff. The horizontal callback also acts on the vessel
 * directly, adding forces for the roll that its three outputs cannot carry.
 */
#include "Airfoils.h"

#include <orvex/vessel.h>

#include <cmath>

#include "AeroTables.h"

namespace Aerodynamics {

namespace {

constexpr double kDegPerRad = 57.29577951308232;

//! The stack airfoil's coefficients come from the orbiter's with these factors.
constexpr double kStackLiftFactor = 0.8;
constexpr double kStackMomentFactor = 0.5;
constexpr double kStackDragFactor = 2.5;

// Stands in for a null context, and is what the stack callback passes.
const AerosurfacePositions kNeutralSurfaces{};

void Zero(double* cl, double* cm, double* cd) {
    *cl = 0.0;
    *cm = 0.0;
    *cd = 0.0;
}

}  // namespace

void GetShuttleVerticalAeroCoefficients(double mach, double aoa_deg, const AerosurfacePositions* surfaces,
                                        double* cl, double* cm, double* cd) {
    const AerosurfacePositions& s = surfaces ? *surfaces : kNeutralSurfaces;
    const double meanElevon = (s.leftElevon_deg + s.rightElevon_deg) / 2.0;
    // The tables give lift, drag, moment in that order, while the outputs are passed as lift,
    // moment, drag; keep the indices matched when editing.
    const Coefficients basic = BasicTable().GetValues(mach, aoa_deg, s.speedbrake_pct);
    const Coefficients elevon = ElevonTable().GetValues(mach, aoa_deg, meanElevon);
    // The body-flap increments are looked up (the cached intervals follow the flight) but not added:
    // the vessel keeps its body flap at 0.
    BodyFlapTable().GetValues(mach, aoa_deg, s.bodyFlap_deg);
    *cl = basic[0] + elevon[0];
    *cd = basic[1] + elevon[1];
    *cm = basic[2] + elevon[2];
}

void VerticalAirfoilCallback(VESSEL* v, double aoa, double mach, double /*re*/, void* context, double* cl,
                             double* cm, double* cd) {
    if (!v || v->GetAltitude() >= AERO_CUTOFF_ALTITUDE) {
        Zero(cl, cm, cd);
        return;
    }
    GetShuttleVerticalAeroCoefficients(mach, aoa * kDegPerRad,
                                       static_cast<const AerosurfacePositions*>(context), cl, cm, cd);
}

void HorizontalAirfoilCallback(VESSEL* v, double beta, double mach, double /*re*/, void* context, double* cl,
                               double* cm, double* cd) {
    if (!v || v->GetAltitude() >= AERO_CUTOFF_ALTITUDE) {
        Zero(cl, cm, cd);
        return;
    }
    const AerosurfacePositions& s =
        context ? *static_cast<const AerosurfacePositions*>(context) : kNeutralSurfaces;
    // The host passes only the sideslip here, so the angle of attack is asked from the vessel.
    const double aoa_deg = v->GetAOA() * kDegPerRad;
    Coefficients lateral =
        HorizontalTable().GetValues(mach, aoa_deg, std::fabs(beta * kDegPerRad), s.speedbrake_pct);
    // The table covers only the size of the sideslip, so a negative angle mirrors all three
    // coefficients. This comes before the aileron part is added, whose sign follows the elevon
    // difference instead.
    if (beta < 0.0)
        for (double& c : lateral) c = -c;
    const double meanElevon = (s.leftElevon_deg + s.rightElevon_deg) / 2.0;
    // With left 2 and right 6 degrees the mean is 4, which selects the aileron entry, and the
    // difference is 4, which multiplies its per-degree increments.
    const double differentialElevon = s.rightElevon_deg - s.leftElevon_deg;
    const Coefficients aileron = AileronTable().GetValues(mach, aoa_deg, meanElevon);
    for (std::size_t i = 0; i < lateral.size(); ++i) lateral[i] += aileron[i] * differentialElevon;

    const double sideForce = lateral[0];
    *cl = std::cos(beta) * sideForce;
    *cd = std::sin(beta) * sideForce;
    *cm = lateral[1];

    // The rolling moment, as two opposed vertical forces 2 m apart: a pure moment about the z axis.
    const double roll = v->GetDynPressure() * lateral[2] * ROLL_REFERENCE_AREA * ROLL_REFERENCE_SPAN;
    // For a roll of 1000, this is -500 at x = -1 and +500 at x = +1: the forces cancel and the
    // moments add up to 1000.
    v->AddForce({0.0, -roll / 2.0, 0.0}, {-1.0, 0.0, 0.0});
    v->AddForce({0.0, roll / 2.0, 0.0}, {1.0, 0.0, 0.0});
}

void StackAirfoilCallback(double aoa, double mach, double /*re*/, double* cl, double* cm, double* cd) {
    GetShuttleVerticalAeroCoefficients(mach, aoa * kDegPerRad, &kNeutralSurfaces, cl, cm, cd);
    *cl *= kStackLiftFactor;
    *cm *= kStackMomentFactor;
    *cd *= kStackDragFactor;
}

}  // namespace Aerodynamics
