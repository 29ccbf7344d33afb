// The laws of entry guidance as functions of their inputs: the five-phase drag profile, the reference
// angle of attack, the range and azimuth to the heading-alignment cone over a spherical planet, the
// roll-reversal deadband and the bank for a vertical-acceleration command. AerojetDAP gathers the
// inputs from the vessel; the tests call these directly.
//
// Phases: 0 pre-entry (wings level until the air is felt), 1 temperature control, 2 equilibrium glide,
// 3 constant drag, 4 transition. The phase only advances.
//
// Every division, square root and acos/asin is guarded: a stored value is always finite.
#pragma once

#include <orvex/types.h>

namespace dps::entry {

enum EntryPhase : int {
    PRE_ENTRY = 0,
    TEMPERATURE_CONTROL = 1,
    EQUILIBRIUM_GLIDE = 2,
    CONSTANT_DRAG = 3,
    TRANSITION = 4,
    ENTRY_PHASES = 5
};

// ---- profile constants (SI; the feet-based originals in the comments) ----
constexpr double VS_m_s = 7093.265976;          //!< equilibrium-glide reference velocity
constexpr double VTR_m_s = 1524.0;              //!< end of the constant-drag range (5000 ft/s)
constexpr double VQ_m_s = 3200.4;               //!< constant drag to transition (10500 ft/s)
constexpr double VA_m_s = 7060.29576;           //!< minimum of the first temperature quadratic
constexpr double VB_m_s = 6400.8;               //!< boundary of the two quadratics (21000 ft/s)
constexpr double VC_m_s = 8289.785808;          //!< minimum of the second quadratic
constexpr double V19_m_s = 5791.2;              //!< end of temperature control (19000 ft/s)
constexpr double DQ_m_s2 = 10.0584;             //!< constant drag level (33 ft/s^2)
constexpr double C0_m_s2 = 6.339934488025359;   //!< transition-phase drag constant
constexpr double E0_m2_s2 = 185806.08;          //!< energy offset
constexpr double KE_m2_s2 = 5386957.690622294;  //!< transition energy span
constexpr double ROFF_m = 54522.88;             //!< range flown after entry guidance
constexpr double DSCALE_m_s2 = 5.907024;        //!< scale of the temperature profile (19.38 ft/s^2)
constexpr double VT_INITIAL_m_s = 1524.0;
constexpr double DEQ_INITIAL_m_s2 = 5.907024;
constexpr double PRE_ENTRY_DRAG_m_s2 = 1.2954;  //!< aerodynamic acceleration that ends phase 0
constexpr double MIN_DRAG_m_s2 = 0.003048;      //!< floor of the drag parameters (0.01 ft/s^2)
constexpr double MAX_BANK_deg = 80.0;
constexpr double MIN_BANK_COSINE = 0.173648;  //!< cos 80 deg

//! State of the drag profile between steps.
struct EntryProfileState {
    int phase = PRE_ENTRY;
    double drag = 0;                //!< [m/s^2] latest drag reference
    double deq = DEQ_INITIAL_m_s2;  //!< [m/s^2] equilibrium-glide drag parameter
    double d23 = 0;                 //!< [m/s^2] latest constant-drag reference
    double previousD23 = 0;         //!< [m/s^2]
    bool d23Primed = false;         //!< previousD23 holds a value (the first derivative is 0)
    double vt = VT_INITIAL_m_s;     //!< [m/s] transition velocity
    bool dragPrimed = false;        //!< drag holds a reference (a restored phase starts from the
                                    //!< measured drag)
};

//! What the drag profile reads of the vessel in one step.
struct EntryDragInputs {
    double airspeed_m_s = 0;
    double altitude_m = 0;
    double aeroAcceleration_m_s2 = 0;  //!< |lift + drag| / mass
    double dragAcceleration_m_s2 = 0;  //!< |drag| / mass
    double range_m = 0;                //!< to the threshold
    double dt = 0;                     //!< [s]
};

//! Drag reference [m/s^2] of the current phase; advances the phase and keeps state finite.
double EntryDragReference(EntryProfileState& state, const EntryDragInputs& in);
//! [m] range to go at which the constant-drag reference has no value (its denominator vanishes).
double ConstantDragRangeOffset();
//! [deg] scheduled angle of attack.
double ReferenceAlpha(double mach);
//! [deg] azimuth deadband of a roll reversal outside phase 0.
double RollReversalDeadband(double mach, bool firstReversalDone);

//! Position of the vessel against the heading-alignment cone, on a sphere of the body's radius.
struct HACRange {
    double range_m = 0;       //!< spiral arc + tangent + HAC exit to threshold
    double azimuthError = 0;  //!< [deg] track minus bearing of the tangent point, in [-180, 180]
    double hacRadius_m = 0;   //!< [m] spiral radius at the turn angle
    double turnAngle = 0;     //!< [deg] 0..360
};
//! vesselLocal, hacLocal planet-local positions; latitudes and longitudes [rad]; side +1 R, -1 L;
//! runway heading and track [deg]; hacRadius_m the cone radius of the previous step.
HACRange EntryRangeAndAzimuth(const VECTOR3& vesselLocal, double vesselLatitude, double vesselLongitude,
                              const VECTOR3& hacLocal, double hacLatitude, double hacLongitude,
                              double bodyRadius_m, double hacRadius_m, double side, double runwayHeading_deg,
                              double track_deg);

//! [deg] 0..80: bank whose lift gives the vertical acceleration command. gravity_m_s2 = |W|/m,
//! centrifugal_m_s2 = |vrel|^2 / r, lift_m_s2 = L/m; no lift gives wings level.
double BankForAccelerationCommand(double gravity_m_s2, double command_m_s2, double centrifugal_m_s2,
                                  double lift_m_s2);

}  // namespace dps::entry
