// What the launch platforms (the mobile launch platform, the SLC-6 launch mount) and the pads share:
// particle stream records (the ignition sparks, the GOX vents), and the hold-down release at T-0.
#pragma once

#include <orvex/host.h>

namespace groundvessels {

//! A particle stream in the host's field order, without flags or texture.
inline PARTICLESTREAMSPEC StreamSpec(double srcsize_m, double srcrate_Hz, double v0_m_s, double spread,
                                     double lifetime_s, double growth_m_s, double slowdown,
                                     PARTICLESTREAMSPEC::LTYPE ltype, PARTICLESTREAMSPEC::LEVELMAP levelmap,
                                     double lmin, double lmax, PARTICLESTREAMSPEC::ATMSMAP atmsmap,
                                     double amin, double amax) {
    PARTICLESTREAMSPEC s;
    s.flags = 0;
    s.srcsize = srcsize_m;
    s.srcrate = srcrate_Hz;
    s.v0 = v0_m_s;
    s.srcspread = spread;
    s.lifetime = lifetime_s;
    s.growthrate = growth_m_s;
    s.atmslowdown = slowdown;
    s.ltype = ltype;
    s.levelmap = levelmap;
    s.lmin = lmin;
    s.lmax = lmax;
    s.atmsmap = atmsmap;
    s.amin = amin;
    s.amax = amax;
    s.tex = nullptr;
    return s;
}

//! Ignition sparks: emissive, full brightness whatever the level and pressure, host texture.
inline PARTICLESTREAMSPEC IgnitionSparkSpec() {
    return StreamSpec(0.1, 300, 17.5, 0.1, 0.3, 0, 0.5, PARTICLESTREAMSPEC::EMISSIVE,
                      PARTICLESTREAMSPEC::LVL_FLAT, 1, 1, PARTICLESTREAMSPEC::ATM_FLAT, 1, 1);
}

//! GOX from a vent hood: diffuse, level by square root, thinning out logarithmically with pressure.
//! The caller registers its texture ("Orvex\GOX_stream") at class caps.
inline PARTICLESTREAMSPEC GOXVentSpec() {
    return StreamSpec(0.8, 15, 7, 0, 3, 1.25, 3, PARTICLESTREAMSPEC::DIFFUSE, PARTICLESTREAMSPEC::LVL_PSQRT,
                      0, 1, PARTICLESTREAMSPEC::ATM_PLOG, 1e-50, 1);
}

//! Releases the vessel on the platform's hold-down point with the platform's reference body and
//! velocity relative to it (the rest of its own state kept), in free flight when freeFlight. False,
//! with nothing done, when nothing is on the point; false, logged as "(where) PLATFORM: releasing
//! the stack from XHDP failed", when the host refuses the detachment.
inline bool ReleaseHoldDown(VESSEL& platform, ATTACHMENTHANDLE point, double separation_m_s, bool freeFlight,
                            const char* where) {
    OBJHANDLE hStack = point ? platform.GetAttachmentStatus(point) : nullptr;
    if (!hStack) return false;

    VESSELSTATUS2 own;
    own.version = 2;
    own.flag = 0;
    platform.GetStatusEx(&own);

    if (!platform.DetachChild(point, separation_m_s)) {
        oapiWriteLogV("(%s) %s: releasing the stack from XHDP failed", where, platform.GetName());
        return false;
    }
    if (VESSEL* stack = oapiGetVesselInterface(hStack)) {
        VESSELSTATUS2 released;
        released.version = 2;
        released.flag = 0;
        stack->GetStatusEx(&released);
        released.rbody = own.rbody;
        released.rvel = own.rvel;
        if (freeFlight) released.status = 0;
        stack->DefSetStateEx(&released);
    }
    return true;
}

}  // namespace groundvessels
