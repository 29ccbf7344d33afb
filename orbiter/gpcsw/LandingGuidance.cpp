/*
 * Computes bank and Nz commands that take the vehicle around an alignment cone, down an altitude
 * profile and through the flare. The two step functions at the end drive the other laws: one
 * serves ACQ and HDG until the range to go is short enough, the other serves PRFNL, OGS and FLARE.
 * GuidanceState carries the phase, cone radius, last Nz command and flare angle from one step to
 * the next, so the same object must be passed each time. The lateral approach law and the
 * final-flare sink law are not called by these steps and stand on their own.
 */
#include "gpcsw/LandingGuidance.h"

#include <math/Units.h>

#include <algorithm>
#include <cmath>

namespace dps::landing {

namespace {
// Below this distance from the cone centre the radial direction is taken as undefined.
constexpr double MIN_CENTRE_DISTANCE_m = 1.0;
// The flare's distance to the shallow-glide line is held at least this far from 0 (sign kept):
// on the line the pull-up rate would be infinite.
constexpr double MIN_FLARE_LINE_DISTANCE_m = 1.0;
// Cubic fit of the altitude-range profile between the outer glide slope and the TAEM straight line.
constexpr double PROFILE_BREAK_m = 93911.77560037564;
// The cubic and the straight line meet here in height and slope: at the break the cubic gives
// about 25853.6 m and a slope of -0.1126. Changing one constant alone would put a step into the Nz
// command.
constexpr double PROFILE_BREAK_ALTITUDE_m = 25853.52919210341;
constexpr double PROFILE_UPPER_SLOPE = 0.1125953;
constexpr double PROFILE_C2 = 1.194608923879736e-6;
constexpr double PROFILE_C3 = 1.0205291452167932e-12;
}  // namespace

// LABELS must stay in the order of TAEMPhase; a phase outside it gives an empty string.
const char* TAEMPhaseLabel(int phase) {
    static constexpr const char* LABELS[TAEM_PHASES] = {"ACQ", "HDG", "PRFNL", "OGS", "FLARE", "FNLFL"};
    return phase >= 0 && phase < TAEM_PHASES ? LABELS[phase] : "";
}

// Shifts by 180 so that fmod can cut whole turns: 190 becomes 370, then 10, then -170. An input of
// 180 comes out as -180, and a non-finite one as 0.
double WrapDegrees180(double angle_deg) {
    if (!std::isfinite(angle_deg)) return 0.0;
    double a = std::fmod(angle_deg + 180.0, 360.0);
    if (a < 0.0) a += 360.0;
    return a - 180.0;
}

VECTOR3 RotateVectorAboutY(const VECTOR3& v, double angle_deg) {
    const double c = std::cos(angle_deg * RAD), s = std::sin(angle_deg * RAD);
    return _V(v.x * c - v.z * s, v.y, v.x * s + v.z * c);
}

VECTOR3 RotateVectorAboutZ(const VECTOR3& v, double angle_deg) {
    const double c = std::cos(angle_deg * RAD), s = std::sin(angle_deg * RAD);
    return _V(v.x * c - v.y * s, v.y * c + v.x * s, v.z);
}

// At heading 90 a host vector (100, -5, 0) becomes 100 along, 0 across and 5 down.
RunwayVelocity ToRunwayVelocity(const VECTOR3& v, double landingHeading_deg) {
    const VECTOR3 r = RotateVectorAboutY(v, landingHeading_deg);
    return {r.z, r.x, -v.y};
}

// The radius depends on psi and psi on the tangent to the cone, so the tangent uses the previous
// step's radius and the new one is returned for the next step.
HACGeometry ComputeHACGeometry(const VECTOR3& p, double side, double radius_m) {
    HACGeometry g;
    g.yHAC_m = side * HAC_OFFSET_m;
    const double dx = X_HAC_m - p.x, dy = g.yHAC_m - p.y;
    g.dist_m = std::hypot(dx, dy);
    g.bearing = std::atan2(dy, dx) * DEG;
    if (g.dist_m <= radius_m) {
        g.tangent_m = 0.0;
        // On or inside the cone there is no tangent point, so the direction is square to the
        // centre, which is also the limit of the other branch as the distance shrinks to the
        // radius.
        g.tau = g.bearing - 90.0 * side;
    } else {
        g.tangent_m = std::sqrt(std::max(0.0, g.dist_m * g.dist_m - radius_m * radius_m));
        g.tau = g.bearing - side * std::atan2(radius_m, g.tangent_m) * DEG;
    }
    g.tau = WrapDegrees180(g.tau);
    g.psi = -side * g.tau;
    if (g.psi < 0.0) g.psi += 360.0;
    g.radius_m = HAC_R1_m + HAC_R2_m_deg2 * g.psi * g.psi;
    // Integrates the spiral radius over psi and adds the final from the exit to the threshold: psi
    // 180 gives about 14.4 km plus 12.35 km.
    g.range_m = (HAC_R1_m * g.psi + HAC_R2_m_deg2 * g.psi * g.psi * g.psi / 3.0) * RAD - X_HAC_m;
    return g;
}

AcquisitionCommand AcquisitionGuidance(const HACGeometry& hac, const RunwayVelocity& v, double mach) {
    AcquisitionCommand c;
    c.deltaPsi = WrapDegrees180(hac.tau - std::atan2(v.across, v.along) * DEG);
    const double phi1 = std::clamp(63.33 - 13.33 * mach, 30.0, 50.0);
    const double vh2 = v.along * v.along + v.across * v.across;
    // Radius of a level turn at bank phi1, which falls from 50 degrees at Mach 1 to 30 near Mach
    // 2.5.
    const double rt = std::sqrt(vh2) * std::sqrt(vh2 + v.down * v.down) / (std::tan(phi1 * RAD) * G_m_s2);
    const double s = std::sin(c.deltaPsi * RAD), co = std::cos(c.deltaPsi * RAD);
    // Arc flown through deltaPsi, plus the straight line from the end of that arc to the tangent
    // point.
    c.extraRange_m =
        std::abs(c.deltaPsi) * rt * RAD + std::hypot(hac.tangent_m - rt * std::abs(s), rt * (1.0 - co));
    const double limit = mach > MACH_BANK_LIMIT ? 30.0 : 50.0;
    c.bank = (c.deltaPsi >= 0.0 ? 1.0 : -1.0) * std::min(2.5 * std::abs(c.deltaPsi), limit);
    return c;
}

double HeadingAlignmentBank(const HACGeometry& hac, const VECTOR3& p, const RunwayVelocity& v, double side) {
    const double rdot = hac.dist_m > MIN_CENTRE_DISTANCE_m
                            ? -((X_HAC_m - p.x) * v.along + (hac.yHAC_m - p.y) * v.across) / hac.dist_m
                            : 0.0;
    const double vh = std::hypot(v.along, v.across);
    // Bank for the centripetal acceleration of the motion around the centre, by the small-angle
    // form: 150 m/s on a 5000 m radius with no radial speed gives 26.3 degrees.
    const double phiN = (vh * vh - rdot * rdot) * DEG / (hac.radius_m * G_m_s2);
    const double rdotRef = -vh * DEG * 2.0 * HAC_R2_m_deg2 * hac.psi / hac.radius_m;
    // The floor at 0 means the command can level the wings but never bank away from the cone.
    const double bank = side * std::max(0.0, (rdot - rdotRef) * 0.6561679790000001 +
                                                 (hac.dist_m - hac.radius_m) * 0.016404199475000002 + phiN);
    return Finite(bank, 0.0);
}

ProfilePoint AltitudeRangeProfile(double range_m) {
    const double t = std::tan(OGS_ANGLE_deg * RAD);
    // Shifts the origin to where the outer glide slope passes the reference altitude, about 10675
    // m of range, so x is negative closer in.
    const double x = range_m + (OGS_REFERENCE_ALTITUDE_m / t + OGS_AIM_POINT_m);
    ProfilePoint pp;
    if (x > PROFILE_BREAK_m) {
        pp.href_m = PROFILE_BREAK_ALTITUDE_m + PROFILE_UPPER_SLOPE * (x - PROFILE_BREAK_m);
        pp.slope = -PROFILE_UPPER_SLOPE;
    } else if (x > 0.0) {
        pp.href_m = OGS_REFERENCE_ALTITUDE_m - t * x - PROFILE_C2 * x * x - PROFILE_C3 * x * x * x;
        pp.slope = t + 2.0 * PROFILE_C2 * x + 3.0 * PROFILE_C3 * x * x;
        pp.slope = std::min(std::max(pp.slope, t), -PROFILE_UPPER_SLOPE);
    } else {
        pp.href_m = OGS_REFERENCE_ALTITUDE_m - t * x;
        pp.slope = t;
    }
    return pp;
}

double TAEMNzCommand(const RunwayVelocity& v, double range_m, double altitude_m, double dt, double previous,
                     bool rateLimit) {
    const ProfilePoint pp = AltitudeRangeProfile(range_m);
    const double vh = std::hypot(v.along, v.across);
    // The gain is 1 below about 14300 ft and falls to 0.3 above about 24300 ft.
    const double k = std::clamp(2.0 - altitude_m * units::kFeetPerMetre * 7e-05, 0.3, 1.0);
    // Slope is negative, so the first part is the sink rate in excess of the profile's; sinking
    // too fast or flying below href_m both raise the command.
    double n = 0.01 * k * ((v.down + pp.slope * vh) + 0.1 * k * (pp.href_m - altitude_m));
    if (rateLimit) n = previous + dt * std::clamp(0.5583958 * (n - previous), -0.1, 0.1);
    return Finite(std::clamp(n, -0.5, 0.5), previous);
}

double FlareNzCommand(double pitch_rad, double aoa_rad, double airspeed_m_s, const VECTOR3& p, double dt,
                      double& gammaC_deg) {
    const double gamma = pitch_rad - aoa_rad;
    const double a = FLARE_GLIDE_deg * RAD;
    const double dx = p.x - FLARE_AIM_POINT_m;
    // Height above the shallow-glide line, since p.z points down; it is negative below the line.
    double line = std::tan(a) * dx - p.z;
    if (std::abs(line) < MIN_FLARE_LINE_DISTANCE_m) line = std::copysign(MIN_FLARE_LINE_DISTANCE_m, line);
    // Turn rate of an arc that ends tangent to the shallow glide; it reaches zero at a path angle
    // of -1.5 degrees. From -20 degrees at 150 m/s and 400 m above the line it is about 1.1 deg/s.
    double omega = airspeed_m_s *
                   ((std::cos(a) - std::cos(gamma)) + std::tan(a) * (std::sin(a) + std::sin(gamma))) / line;
    omega = Finite(std::max(omega, 0.0), 0.0);
    gammaC_deg = std::min(gammaC_deg + omega * DEG * dt, -FLARE_GLIDE_deg);
    const double n = 0.2 * (gammaC_deg - gamma * DEG) + 9188.5008 * omega * omega / G_m_s2;
    // Close to the ground the pull-up term grows without bound (it divides by the distance to the
    // shallow-glide line); more than the structure and the wing can give is no command.
    return std::clamp(Finite(n, 0.0), FLARE_NZ_MIN_g, FLARE_NZ_MAX_g);
}

double FinalFlareSinkRateError(double altitude_m, double verticalSpeed_m_s) {
    const double height = std::max(0.0, altitude_m - MAIN_GEAR_HEIGHT_m);
    // At 20 m of wheel height the sink rate held is 1.8 m/s; the upper limit applies from 40 m.
    const double sink =
        std::clamp(FNLFL_SINK_MIN_m_s + FNLFL_SINK_PER_m * height, FNLFL_SINK_MIN_m_s, FNLFL_SINK_MAX_m_s);
    return Finite(-sink - verticalSpeed_m_s, 0.0);
}

double ApproachBankCommand(double y_m, double across_m_s, double previousBank_deg, double dt,
                           double& fadeTime_s) {
    double phi = -0.22965879265 * y_m - 2.2965879265 * across_m_s;
    if (fadeTime_s > 1.0) {
        // Closes dt / fadeTime_s of the gap each step, so the command follows the law more closely
        // as the time runs down to 1 s, after which it takes the law's value directly.
        phi = previousBank_deg + dt * (phi - previousBank_deg) / fadeTime_s;
        fadeTime_s -= dt;
    }
    // The law has no limit of its own: far off the centreline or fast across it, it would ask for
    // more bank than a glider on the approach can fly (even past inverted).
    return std::clamp(Finite(phi, previousBank_deg), -APPROACH_BANK_LIMIT_deg, APPROACH_BANK_LIMIT_deg);
}

bool HACSideForPosition(double y_m, int approachMode) {
    // Overhead picks the cone across the centreline from the vehicle, straight-in the one on its
    // own side; y of exactly 0 gives L and R respectively.
    return approachMode == 0 ? y_m < 0.0 : y_m >= 0.0;
}

bool FinalFlareReached(double altitude_m, double verticalSpeed_m_s) {
    return altitude_m < 80.0 &&
           (altitude_m < 30.0 || altitude_m < 9.144 + 6.25 * (verticalSpeed_m_s - 2.4384));
}

// Call only in ACQ or HDG: in a later phase a short range would set the phase back to PRFNL.
bool TAEMGuidanceStep(GuidanceState& g, const GuidanceInputs& in, double side, double& psi) {
    const HACGeometry hac = ComputeHACGeometry(in.p, side, g.hacRadius_m);
    g.hacRadius_m = hac.radius_m;
    g.range_m = hac.range_m;
    if (g.phase == ACQ) {
        const AcquisitionCommand acq = AcquisitionGuidance(hac, in.v, in.mach);
        g.range_m += acq.extraRange_m;
        g.bankCommand = acq.bank;
        // The test precedes the HDG line so that the switch step already flies the HDG bank.
        if (hac.dist_m < 1.1 * g.hacRadius_m) g.phase = HDG;
    }
    if (g.phase == HDG) g.bankCommand = HeadingAlignmentBank(hac, in.p, in.v, side);
    g.nzCommand = TAEMNzCommand(in.v, g.range_m, -in.p.z, in.dt, g.nzCommand, !in.firstStep);
    psi = hac.psi;
    if (g.range_m >= PRFNL_RANGE_m) return false;
    g.phase = PRFNL;
    return true;
}

void ApproachLandingGuidanceStep(GuidanceState& g, const GuidanceInputs& in) {
    // From here the range is the straight distance to the threshold, no longer the path around the
    // cone.
    g.range_m = std::hypot(in.p.x, in.p.y);
    if (g.phase == PRFNL) {
        g.nzCommand = TAEMNzCommand(in.v, g.range_m, -in.p.z, in.dt, g.nzCommand, !in.firstStep);
        if (in.altitude_m < OGS_ALTITUDE_m) g.phase = OGS;
    }
    if (g.phase == OGS) {
        // The outer glide slope follows the profile without the rate limit.
        if (in.altitude_m > FLARE_ALTITUDE_m)
            g.nzCommand = TAEMNzCommand(in.v, g.range_m, -in.p.z, in.dt, g.nzCommand, false);
        else
            g.phase = FLARE;
    }
    if (g.phase == FLARE) {
        g.nzCommand =
            FlareNzCommand(in.pitch_rad, in.aoa_rad, in.airspeed_m_s, in.p, in.dt, g.flareGammaCommand);
        // Once in FNLFL, further calls update only range_m and leave the last Nz command standing.
        if (FinalFlareReached(in.altitude_m, in.verticalSpeed_m_s)) g.phase = FNLFL;
    }
}

}  // namespace dps::landing
