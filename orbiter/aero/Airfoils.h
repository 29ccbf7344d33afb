// The orbiter's airfoil callbacks: the host asks them for lift, moment and drag coefficients of the
// orbiter alone (vertical and horizontal airfoils, with the vessel's aerosurface positions as their
// context) and of the launch stack (one fixed-surface vertical airfoil).
#pragma once

class VESSEL;

namespace Aerodynamics {

//! The aerosurface positions the orbiter airfoils read: the vessel fills the record in its pre-step
//! and hands its address to the host as the airfoils' context.
struct AerosurfacePositions {
    double leftElevon_deg = 0.0;
    double rightElevon_deg = 0.0;
    double bodyFlap_deg = 0.0;
    double speedbrake_pct = 0.0;
    double spare = 0.0;
};

//! [m^2], [m] reference area and span of the rolling moment of the horizontal airfoil.
inline constexpr double ROLL_REFERENCE_AREA = 249.9091776;
inline constexpr double ROLL_REFERENCE_SPAN = 23.7914688;
//! [m] above which the orbiter airfoils give no aerodynamic force.
inline constexpr double AERO_CUTOFF_ALTITUDE = 150000.0;

//! Lift, pitching-moment and drag coefficients of the orbiter at a Mach number and angle of attack
//! [deg]: the basic table at the speedbrake position plus the elevon increments at the mean elevon.
void GetShuttleVerticalAeroCoefficients(double mach, double aoa_deg, const AerosurfacePositions* surfaces,
                                        double* cl, double* cm, double* cd);

//! Host callback of the orbiter's vertical airfoil; aoa in radians; context: AerosurfacePositions.
void VerticalAirfoilCallback(VESSEL* v, double aoa, double mach, double re, void* context, double* cl,
                             double* cm, double* cd);
//! Host callback of the orbiter's horizontal airfoil; beta (sideslip) in radians; context:
//! AerosurfacePositions. Also applies the rolling moment to the vessel as a pair of forces.
void HorizontalAirfoilCallback(VESSEL* v, double beta, double mach, double re, void* context, double* cl,
                               double* cm, double* cd);
//! Host callback of the launch stack's airfoil: the orbiter's coefficients with every surface at 0,
//! lift x 0.8, moment x 0.5, drag x 2.5, at any altitude.
void StackAirfoilCallback(double aoa, double mach, double re, double* cl, double* cm, double* cd);

}  // namespace Aerodynamics
