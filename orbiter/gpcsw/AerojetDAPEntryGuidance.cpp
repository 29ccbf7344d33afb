// Entry guidance of the entry and landing autopilot: the drag profile turned into a reference
// altitude, smoothed and differentiated into a vertical-acceleration command, flown by bank with roll
// reversals toward the heading-alignment cone.
#include <orvex/oapi.h>

#include <algorithm>
#include <cmath>

#include "Atlantis.h"
#include "aero/Airfoils.h"
#include "gpcsw/AerojetDAP.h"
#include "gpcsw/LandingGuidance.h"

namespace dps {

namespace {

//! Reference-altitude rate and acceleration limits of the filters [m/s], [m/s^2].
constexpr double kMaxAltitudeRate = 250.0;
// Both limits clamp the differences before they enter the moving averages, so a single-step jump
// cannot dominate an average for its whole window.
constexpr double kMaxAltitudeAcceleration = 10.0;
//! Host-atmosphere fallback table: top and step [m].
constexpr double kFallbackTop_m = 200000.0;
constexpr double kFallbackStep_m = 500.0;

}  // namespace

double AerojetDAP::GetReferenceAlpha(double mach) {
    return entry::ReferenceAlpha(mach);
}

// Returns the bank command with its sign. Range and azimuth error come first because the reversal
// logic and the drag reference both need them, and the reversal logic sees the phase as the
// previous step left it. The reference drag then becomes a reference altitude, its smoothed rate
// and acceleration, a vertical acceleration and finally a bank.
double AerojetDAP::EntryGuidance(double mach, double alphaRef, double dt, double simT) {
    Atlantis* sts = STS();
    double cl = 0.0, cm = 0.0, cd = 0.0;
    // Only cd is used further on. It is taken at alphaRef, not at the flown angle of attack.
    Aerodynamics::GetShuttleVerticalAeroCoefficients(mach, alphaRef, &sts->GetAerosurfaces(), &cl, &cm, &cd);

    double range = 0.0, azimuthError = 0.0;
    GetEntryRangeAndAzimuth(range, azimuthError);
    entryRange_ = range;
    azimuthError_ = azimuthError;
    UpdateRollReversal(mach, azimuthError);
    const double D = GetEntryDragReference(dt, range);
    // In PRE_ENTRY the wings stay level and the altitude filters are left untouched, so they are
    // primed on the first step after that phase.
    if (entry_.phase == entry::PRE_ENTRY) return 0.0;

    const double href = GetReferenceAltitude(D, sts->GetAirspeed(), sts->GetAOA() * DEG, cd);
    UpdateReferenceAltitudeFilters(href, dt, simT);
    const double A = filterAverages_[0], B = filterAverages_[1], C = filterAverages_[2];
    const double h = sts->GetAltitude();
    // Feedforward C plus feedback on altitude and vertical speed. With C at 0, the rates matched
    // and the vehicle 1000 m below the reference, a = 0.05 * (1000 * 0.01) = 0.5 m/s^2 upward.
    const double a = C + 0.05 * ((A - h) * 0.01 + B - HorizonAirspeed().y);
    // Stored only after the filters have run, because they difference against the averages of the
    // step before.
    previousAverages_ = {A, B};
    return GetBankForAccelerationCommand(landing::Finite(a, 0.0)) * bankSign_;
}

// The HAC radius goes in as state and comes back updated, so each call starts from the radius the
// last one left.
void AerojetDAP::GetEntryRangeAndAzimuth(double& range, double& azimuthError) {
    const Atlantis* sts = STS();
    double longitude = 0, latitude = 0, radius = 0;
    sts->GetEquPos(longitude, latitude, radius);
    VECTOR3 local;
    ConvertEquToLocal(local, gravityRef_, latitude, longitude, radius);
    const VECTOR3 v = HorizonAirspeed();
    // Degrees from the z axis toward the x axis: a velocity purely along +x gives 90, one along -x
    // gives -90.
    const double track = std::atan2(v.x, v.z) * DEG;
    const entry::HACRange r = entry::EntryRangeAndAzimuth(
        local, latitude, longitude, runway_.hacCentre, runway_.hacLatitude, runway_.hacLongitude,
        oapiGetSize(gravityRef_), hacRadius_, sideR_ ? 1.0 : -1.0, runway_.heading, track);
    hacRadius_ = r.hacRadius_m;
    range = r.range_m;
    azimuthError = r.azimuthError;
}

// Before entry the sign follows the azimuth error on every call. Afterwards it is held until the
// error reaches the deadband, which keeps the vehicle from rolling back and forth around zero
// error. A negative error gives a positive bank sign.
void AerojetDAP::UpdateRollReversal(double mach, double azimuthError) {
    if (entry_.phase == entry::PRE_ENTRY) {
        bankSign_ = azimuthError < 0.0 ? 1.0 : -1.0;
        return;
    }
    // The deadband is looked up with the flag as it stood before this step; the flag is set only
    // once the limit has been reached.
    if (std::fabs(azimuthError) >= entry::RollReversalDeadband(mach, firstRollReversal_)) {
        firstRollReversal_ = true;
        bankSign_ = azimuthError < 0.0 ? 1.0 : -1.0;
    }
}

double AerojetDAP::GetEntryDragReference(double dt, double range) {
    const Atlantis* sts = STS();
    VECTOR3 lift = _V(0, 0, 0), drag = _V(0, 0, 0);
    sts->GetLiftVector(lift);
    sts->GetDragVector(drag);
    entry::EntryDragInputs in;
    in.airspeed_m_s = sts->GetAirspeed();
    in.altitude_m = sts->GetAltitude();
    // Magnitude of the vector sum, not the sum of magnitudes: perpendicular lift and drag
    // accelerations of 3 and 4 m/s^2 give 5.
    in.aeroAcceleration_m_s2 = length(lift + drag) / mass_;
    in.dragAcceleration_m_s2 = length(drag) / mass_;
    in.range_m = range;
    in.dt = dt;
    return entry::EntryDragReference(entry_, in);
}

// A chain of three averages: altitude, its rate, and the rate of that rate. Each stage differences
// the average of the stage before, not its raw input, since differencing amplifies noise.
void AerojetDAP::UpdateReferenceAltitudeFilters(double href, double dt, double simT) {
    if (!filtersPrimed_) {
        // The first entry step has no previous averages: take the current ones, so the first rate and
        // acceleration are 0 rather than a jump from 0 m.
        altitudeFilter5_.NewValue(href, simT);
        previousAverages_ = {altitudeFilter5_.GetAverage(), 0.0};
        rateFilter10_.NewValue(0.0, simT);
        accelerationFilter20_.NewValue(0.0, simT);
        filtersPrimed_ = true;
    } else {
        altitudeFilter5_.NewValue(href, simT);
        const double a5 = altitudeFilter5_.GetAverage();
        // A step of zero length gives rate 0 instead of a division by zero.
        const double rate = dt > 0.0 ? (a5 - previousAverages_[0]) / dt : 0.0;
        // If the average moves 5 m in 0.01 s the raw rate is 500 m/s, and 250 enters the filter.
        rateFilter10_.NewValue(Clamp(-kMaxAltitudeRate, rate, kMaxAltitudeRate), simT);
        const double a10 = rateFilter10_.GetAverage();
        const double acceleration = dt > 0.0 ? (a10 - previousAverages_[1]) / dt : 0.0;
        accelerationFilter20_.NewValue(
            Clamp(-kMaxAltitudeAcceleration, acceleration, kMaxAltitudeAcceleration), simT);
    }
    filterAverages_ = {altitudeFilter5_.GetAverage(), rateFilter10_.GetAverage(),
                       accelerationFilter20_.GetAverage()};
}

double AerojetDAP::GetBankForAccelerationCommand(double verticalAcceleration) const {
    const Atlantis* sts = STS();
    VECTOR3 weight = _V(0, 0, 0), vrel = _V(0, 0, 0);
    sts->GetWeightVector(weight);
    sts->GetRelativeVel(gravityRef_, vrel);
    const double r = sts->GetAltitude() + oapiGetSize(gravityRef_);
    // Speed squared over the distance from the body's centre: 7500 m/s at 6500 km gives about 8.7
    // m/s^2, which offsets much of the weight at entry speeds.
    const double centrifugal = r > 0.0 ? dotp(vrel, vrel) / r : 0.0;
    return entry::BankForAccelerationCommand(length(weight) / mass_, verticalAcceleration, centrifugal,
                                             sts->GetLift() / mass_);
}

// The loaded density table has priority. The fallback is built on the first call that needs it and
// then kept, so its cost and its log line occur once.
double AerojetDAP::GetReferenceAltitude(double drag, double airspeed, double alpha, double cd) const {
    if (densityTable_->IsUsable()) return densityTable_->GetAltitudeForDrag(drag, airspeed, alpha, mass_, cd);
    if (!hostAtmosphereTable_) {
        std::vector<AirDensityTable::Row> rows;
        // Steps of 500 m are exact in a double, so the loop includes the top itself and gives 401
        // rows.
        for (double h = 0.0; h <= kFallbackTop_m; h += kFallbackStep_m) rows.push_back({h, HostDensity(h)});
        hostAtmosphereTable_ = std::make_unique<AirDensityTable>(std::move(rows));
        oapiWriteLog("(AerojetDAP) entry guidance takes its reference altitudes from the host atmosphere");
    }
    return hostAtmosphereTable_->GetAltitudeForDrag(drag, airspeed, alpha, mass_, cd);
}

double AerojetDAP::HostDensity(double altitude) const {
    if (gravityRef_ == nullptr) return 0.0;
    // Zeroed first, so the density reads 0 if the call below leaves the structure unfilled.
    ATMPARAM prm{};
    oapiGetPlanetAtmParams(gravityRef_, oapiGetSize(gravityRef_) + altitude, 0.0, 0.0, &prm);
    return prm.rho;
}

}  // namespace dps
