// The terminal-area and landing guidance laws of the entry and landing autopilot, as pure functions of
// their inputs, so that AerojetDAP's phase logic and its tests share one implementation.
//
// Runway frame: x along the landing direction from the threshold (negative before it), y across
// (positive toward the side-R heading-alignment cone), z down. Angles in degrees unless a name says rad.
// Horizon frame of the host: y up, heading measured from z toward x.
//
// Every square root, division and inverse trigonometric function is guarded: a geometry the vehicle
// can reach (standing on the cone centre, crossing the flare line) gives a finite command, never NaN.
#pragma once

#include <orvex/types.h>

#include <cmath>

namespace dps::landing {

// ---- geometry of the heading-alignment cone (HAC) and the approach profile ----
constexpr double X_HAC_m = -2286.0 - 10064.496;  //!< [m] along-runway coordinate of the HAC centre and exit
constexpr double HAC_OFFSET_m = 4267.2;          //!< [m] cross-runway offset of the HAC centre
constexpr double HAC_R1_m = 4267.2;              //!< [m] HAC radius at the exit
constexpr double HAC_R2_m_deg2 = 0.0283464;      //!< [m/deg^2] spiral coefficient
constexpr double HAC_INITIAL_RADIUS_m = 6096.0;
constexpr double PRFNL_RANGE_m = 2438.4 - X_HAC_m;  //!< [m] range below which TAEM hands over to PRFNL
constexpr double OGS_ALTITUDE_m = 3048.0;           //!< [m] PRFNL -> OGS below this altitude
constexpr double FLARE_ALTITUDE_m = 609.6;          //!< [m] OGS -> FLARE at or below this altitude
constexpr double OGS_ANGLE_deg = -20.0;
constexpr double OGS_REFERENCE_ALTITUDE_m = 3053.4864;
constexpr double OGS_AIM_POINT_m = -2286.0;
constexpr double FLARE_AIM_POINT_m = 304.8;  //!< [m] along-runway aim of the shallow glide
constexpr double FLARE_GLIDE_deg = 1.5;      //!< shallow glide angle, below the horizon
constexpr double FLARE_GAMMA_INITIAL_deg = -20.0;
constexpr double BANK_FADE_INITIAL_s = 5.0;
constexpr double APPROACH_BANK_LIMIT_deg = 50.0;  //!< the approach bank command is held within +-
constexpr double MACH_BANK_LIMIT = 0.95;          //!< above: 30 deg ACQ bank limit, below: 50 deg
constexpr double G_m_s2 = 9.81;
constexpr double FLARE_NZ_MIN_g = -0.5;  //!< [g] the flare's Nz command increment is held within these
constexpr double FLARE_NZ_MAX_g = 1.0;
//! Final flare: the sink rate held falls with the main wheels' height, FNLFL_SINK_PER_m per metre,
//! from FNLFL_SINK_MAX_m_s down to FNLFL_SINK_MIN_m_s at the ground.
constexpr double FNLFL_SINK_MIN_m_s = 0.6;
constexpr double FNLFL_SINK_MAX_m_s = 3.0;
constexpr double FNLFL_SINK_PER_m = 0.06;
constexpr double MAIN_GEAR_HEIGHT_m = 5.1;  //!< [m] height of the centre of mass over the main wheels

//! TAEM phases; the labels are those the HUD shows.
enum TAEMPhase : int { ACQ = 0, HDG = 1, PRFNL = 2, OGS = 3, FLARE = 4, FNLFL = 5, TAEM_PHASES = 6 };
const char* TAEMPhaseLabel(int phase);

//! An angle brought into [-180, 180] however far outside it lies.
double WrapDegrees180(double angle_deg);

//! x' = x cos a - z sin a, y' = y, z' = x sin a + z cos a.
VECTOR3 RotateVectorAboutY(const VECTOR3& v, double angle_deg);
//! x' = x cos a - y sin a, y' = y cos a + x sin a, z' = z.
VECTOR3 RotateVectorAboutZ(const VECTOR3& v, double angle_deg);

//! The host horizon airspeed vector in runway axes.
struct RunwayVelocity {
    double along = 0, across = 0, down = 0;  //!< [m/s]
};
RunwayVelocity ToRunwayVelocity(const VECTOR3& horizonAirspeed, double landingHeading_deg);

//! The vehicle against the HAC of one side.
struct HACGeometry {
    double yHAC_m = 0;     //!< [m] cross-runway coordinate of the centre
    double dist_m = 0;     //!< [m] horizontal distance to the centre
    double bearing = 0;    //!< [deg] direction of the centre, runway frame
    double tangent_m = 0;  //!< [m] distance to the tangent point (0 inside the cone)
    double tau = 0;        //!< [deg] direction of the tangent point
    double psi = 0;        //!< [deg] turn angle to go on the cone, 0..360
    double radius_m = 0;   //!< [m] spiral radius at psi
    double range_m = 0;    //!< [m] along the cone and the final to the threshold
};
//! side +1 for R, -1 for L; radius_m is the cone radius held from the previous step.
HACGeometry ComputeHACGeometry(const VECTOR3& p, double side, double radius_m);

//! ACQ: heading error to the tangent point, bank command and the range flown to reach the tangent.
struct AcquisitionCommand {
    double deltaPsi = 0;      //!< [deg] in [-180, 180]
    double bank = 0;          //!< [deg]
    double extraRange_m = 0;  //!< [m] turn and straight leg to the tangent point
};
AcquisitionCommand AcquisitionGuidance(const HACGeometry& hac, const RunwayVelocity& v, double mach);

//! HDG: bank that holds the spiral; 0 on the cone centre itself, where the radial rate has no direction.
double HeadingAlignmentBank(const HACGeometry& hac, const VECTOR3& p, const RunwayVelocity& v, double side);

//! The altitude-range profile: reference altitude and slope at a range.
struct ProfilePoint {
    double href_m = 0;
    double slope = 0;
};
ProfilePoint AltitudeRangeProfile(double range_m);

//! Nz command increment [g] of the profile. rateLimit applies the 0.1 g/s limit from previous.
double TAEMNzCommand(const RunwayVelocity& v, double range_m, double altitude_m, double dt, double previous,
                     bool rateLimit);

//! One flare step: raises gammaC_deg toward the shallow glide; returns the Nz command increment [g].
double FlareNzCommand(double pitch_rad, double aoa_rad, double airspeed_m_s, const VECTOR3& p, double dt,
                      double& gammaC_deg);

//! FNLFL: [m/s] the sink rate to hold at this altitude less the vertical speed (up positive); positive
//! when the orbiter sinks faster than it should.
double FinalFlareSinkRateError(double altitude_m, double verticalSpeed_m_s);

//! Lateral approach law with the bank fade; fadeTime_s counts down by dt while above 1 s.
double ApproachBankCommand(double y_m, double across_m_s, double previousBank_deg, double dt,
                           double& fadeTime_s);

//! The HAC side (true = R) that an approach mode (0 overhead, 1 straight-in) gives at cross position y.
bool HACSideForPosition(double y_m, int approachMode);

//! FLARE -> FNLFL: near the ground, or low with a sink rate that the remaining height cannot take.
bool FinalFlareReached(double altitude_m, double verticalSpeed_m_s);

//! The guidance state the phases carry from step to step.
struct GuidanceState {
    int phase = ACQ;
    double hacRadius_m = HAC_INITIAL_RADIUS_m;
    double range_m = 0;
    double nzCommand = 0;  //!< [g] Nz command increment
    double bankCommand = 0;
    double flareGammaCommand = FLARE_GAMMA_INITIAL_deg;
};

//! What the vehicle tells the guidance in one step.
struct GuidanceInputs {
    VECTOR3 p;  //!< [m] runway frame
    RunwayVelocity v;
    double mach = 0;
    double altitude_m = 0;
    double pitch_rad = 0, aoa_rad = 0;
    double airspeed_m_s = 0;
    double verticalSpeed_m_s = 0;  //!< up positive
    double dt = 0;
    bool firstStep = false;  //!< the first guidance step: no rate limit
};

//! ACQ and HDG: cone geometry, bank, range and Nz command. True when the step hands over to PRFNL;
//! psi is then the turn angle to go at the switch.
bool TAEMGuidanceStep(GuidanceState& g, const GuidanceInputs& in, double side, double& psi);
//! PRFNL, OGS and FLARE, each falling through to the next on its switch in the same step.
void ApproachLandingGuidanceStep(GuidanceState& g, const GuidanceInputs& in);

//! A value that is finite, else the fallback (so no NaN reaches a command).
inline double Finite(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

}  // namespace dps::landing
