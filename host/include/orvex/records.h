// Plain records the host and the modules exchange.
#pragma once

#include <orvex/types.h>

//! Osculating orbital elements.
struct ELEMENTS {
    double a = 0;      //!< [m] semi-major axis
    double e = 0;      //!< eccentricity
    double i = 0;      //!< [rad] inclination
    double theta = 0;  //!< [rad] longitude of ascending node
    double omegab = 0; //!< [rad] longitude of periapsis
    double L = 0;      //!< [rad] mean longitude at epoch
};

//! Secondary orbit parameters derived from ELEMENTS.
struct ORBITPARAM {
    double SMi = 0;  //!< [m] semi-minor axis
    double PeD = 0;  //!< [m] periapsis distance
    double ApD = 0;  //!< [m] apoapsis distance
    double MnA = 0;  //!< [rad] mean anomaly
    double TrA = 0;  //!< [rad] true anomaly
    double MnL = 0;  //!< [rad] mean longitude
    double TrL = 0;  //!< [rad] true longitude
    double EcA = 0;  //!< [rad] eccentric anomaly
    double Lec = 0;  //!< [m] linear eccentricity
    double T = 0;    //!< [s] orbit period
    double PeT = 0;  //!< [s] time to next periapsis
    double ApT = 0;  //!< [s] time to next apoapsis
    double AgP = 0;  //!< [rad] argument of periapsis
};

//! State of a two-way animated mechanism (doors, latches, gear).
struct AnimState {
    enum Action { STOPPED = 0, CLOSED = 1, OPEN = 2, CLOSING = 3, OPENING = 4 };
    Action action = CLOSED;
    double pos = 0.0;  //!< 0 closed .. 1 open

    void Set(Action a, double p) {
        action = a;
        pos = p;
    }
    //! Advances a moving mechanism by da (always positive); a stopped one stays.
    bool Move(double da);
    bool Moving() const { return action >= CLOSING; }
    bool Stopped() const { return action < CLOSING; }
    bool Closed() const { return action == CLOSED; }
    bool Open() const { return action == OPEN; }
    bool Closing() const { return action == CLOSING; }
    bool Opening() const { return action == OPENING; }
};

//! Writes "KEY action position" as one scenario line.
void WriteScenario_state(FILEHANDLE scn, const char* key, const AnimState& s);
//! Reads "action position" from text after the key; false (state unchanged) on bad text.
bool sscan_state(const char* str, AnimState& s);

//! Version-2 vessel state record: what GetStatusEx reports and DefSetStateEx applies.
struct VESSELSTATUS2 {
    DWORD version = 2;
    DWORD flag = 0;          //!< VS_* flags saying which optional parts are valid
    OBJHANDLE rbody = nullptr;  //!< reference body
    OBJHANDLE base = nullptr;   //!< surface base (unused: none exist)
    int port = 0;
    int status = 0;          //!< 0 free flight, 1 landed
    VECTOR3 rpos;            //!< [m] position relative to rbody, global frame
    VECTOR3 rvel;            //!< [m/s] velocity relative to rbody, global frame
    VECTOR3 vrot;            //!< [rad/s] angular velocity, vessel frame
    VECTOR3 arot;            //!< [rad] Euler angles of the attitude in the global frame
    double surf_lng = 0;     //!< [rad] longitude when landed
    double surf_lat = 0;     //!< [rad] latitude when landed
    double surf_hdg = 0;     //!< [rad] heading when landed
    DWORD nfuel = 0;
    struct FUELSPEC {
        DWORD idx;
        double level;  //!< 0..1
    }* fuel = nullptr;
    DWORD nthruster = 0;
    struct THRUSTSPEC {
        DWORD idx;
        double level;
    }* thruster = nullptr;
    DWORD ndockinfo = 0;
    struct DOCKINFOSPEC {
        DWORD idx;
        DWORD ridx;
        OBJHANDLE rvessel;
    }* dockinfo = nullptr;
    DWORD xpdr = 0;
};

constexpr DWORD VS_FUELRESET = 0x1;
constexpr DWORD VS_FUELLIST = 0x2;
constexpr DWORD VS_THRUSTRESET = 0x4;
constexpr DWORD VS_THRUSTLIST = 0x8;
constexpr DWORD VS_DOCKINFOLIST = 0x10;

//! Version-1 state record, still taken by a few module exports.
struct VESSELSTATUS {
    VECTOR3 rpos, rvel, vrot, arot;
    double fuel = 0, eng_main = 0, eng_hovr = 0;
    OBJHANDLE rbody = nullptr, base = nullptr;
    int port = 0;
    int status = 0;
    VECTOR3 vdata[10];
    double fdata[10] = {};
    DWORD flag[10] = {};
};
