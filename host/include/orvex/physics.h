// Types of the host's flight-physics services: thruster groups, airfoils, control surfaces,
// touchdown points, object types and reference frames.
#pragma once

#include <orvex/types.h>

class VESSEL;

//! Standard thruster groups the host drives from its control inputs, and user groups.
enum THGROUP_TYPE {
    THGROUP_MAIN = 0,
    THGROUP_RETRO = 1,
    THGROUP_HOVER = 2,
    THGROUP_ATT_PITCHUP = 3,
    THGROUP_ATT_PITCHDOWN = 4,
    THGROUP_ATT_YAWLEFT = 5,
    THGROUP_ATT_YAWRIGHT = 6,
    THGROUP_ATT_BANKLEFT = 7,
    THGROUP_ATT_BANKRIGHT = 8,
    THGROUP_ATT_RIGHT = 9,
    THGROUP_ATT_LEFT = 10,
    THGROUP_ATT_UP = 11,
    THGROUP_ATT_DOWN = 12,
    THGROUP_ATT_FORWARD = 13,
    THGROUP_ATT_BACK = 14,
    THGROUP_USER = 64,  //!< not driven by the host's control inputs
};
constexpr int THGROUP_STANDARD_COUNT = 15;

//! Legacy engine groups (SetISP / SetMaxThrust act on every thruster of the group).
enum ENGINETYPE { ENGINE_MAIN, ENGINE_RETRO, ENGINE_HOVER, ENGINE_ATTITUDE };

//! Attitude modes of the control inputs.
constexpr int RCS_NONE = 0;
constexpr int RCS_ROT = 1;
constexpr int RCS_LIN = 2;

//! Plane in which an airfoil produces lift.
enum AIRFOIL_ORIENTATION {
    LIFT_VERTICAL,    //!< lift in the vessel's y-z plane, from the angle of attack; pitching moment
    LIFT_HORIZONTAL,  //!< side force in the x-z plane, from the sideslip angle; yawing moment
};

//! Airfoil coefficient callbacks: angle (rad), Mach number, Reynolds number -> lift, moment, drag.
using AirfoilCoeffFunc = void (*)(double aoa, double M, double Re, double* cl, double* cm, double* cd);
using AirfoilCoeffFuncEx = void (*)(VESSEL* v, double aoa, double M, double Re, void* context, double* cl,
                                    double* cm, double* cd);

//! Control surface kinds; each kind has one level (-1..1) per vessel.
enum AIRCTRL_TYPE {
    AIRCTRL_ELEVATOR = 0,
    AIRCTRL_RUDDER = 1,
    AIRCTRL_AILERON = 2,
    AIRCTRL_FLAP = 3,
    AIRCTRL_ELEVATORTRIM = 4,
    AIRCTRL_RUDDERTRIM = 5,
};
constexpr int AIRCTRL_COUNT = 6;

//! Hinge axis of a control surface; its lift acts across it (YPOS: a positive level lifts along -x).
constexpr int AIRCTRL_AXIS_AUTO = 0;
constexpr int AIRCTRL_AXIS_YPOS = 1;
constexpr int AIRCTRL_AXIS_YNEG = 2;
constexpr int AIRCTRL_AXIS_XPOS = 3;
constexpr int AIRCTRL_AXIS_XNEG = 4;

//! One touchdown point with its own contact law (a value <= 0 takes the host's default).
struct TOUCHDOWNVTX {
    VECTOR3 pos;        //!< [m] vessel frame
    double stiffness;   //!< [N/m]
    double damping;     //!< [N s/m]
    double mu;          //!< lateral friction coefficient
    double mu_lng = 0;  //!< longitudinal friction coefficient
};

//! Object types reported by oapiGetObjectType.
constexpr int OBJTP_INVALID = 0;
constexpr int OBJTP_GENERIC = 1;
constexpr int OBJTP_CBODY = 2;
constexpr int OBJTP_STAR = 3;
constexpr int OBJTP_PLANET = 4;
constexpr int OBJTP_VESSEL = 10;
constexpr int OBJTP_SURFBASE = 20;

//! Reference frames of orbital elements.
constexpr int FRAME_ECL = 0;  //!< global (ecliptic) frame
constexpr int FRAME_EQU = 1;  //!< equatorial frame of the reference body

//! Bits of VESSEL::GetFlightStatus.
constexpr DWORD FLIGHTSTATUS_LANDED = 0x1;
constexpr DWORD FLIGHTSTATUS_GROUNDCONTACT = 0x2;

//! Atmospheric state at a point.
struct ATMPARAM {
    double T = 0;    //!< [K] temperature
    double p = 0;    //!< [Pa] pressure
    double rho = 0;  //!< [kg/m^3] density
};
