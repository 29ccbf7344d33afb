// A stand-in for the orbiter in the booster and tank tests: a vessel that carries a booster on
// each "Orvex_SRB" child point and the tank on its "Orvex_ET" point, and that runs whatever the
// test hands it at its post-step (a separation, say), as the orbiter's stack state machine does.
#pragma once

#include <orvex/host.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "core/module_loader.h"

namespace groundtest {

class StackCarrier : public VESSEL2 {
  public:
    StackCarrier(OBJHANDLE h, int fmodel) : VESSEL2(h, fmodel) {}

    void clbkSetClassCaps(FILEHANDLE) override {
        SetEmptyMass(100000);
        SetSize(30);
        SetPMI(_V(50, 50, 20));
        leftSRB = CreateAttachment(false, _V(-6.27, -7.7, 2.8), _V(-1, 0, 0), _V(0, 0, 1), "Orvex_SRB");
        rightSRB = CreateAttachment(false, _V(6.27, -7.7, 2.8), _V(-1, 0, 0), _V(0, 0, 1), "Orvex_SRB");
        tank = CreateAttachment(false, _V(0, -7.7, 6.209), _V(0, 1, 0), _V(0, 0, 1), "Orvex_ET");
    }

    void clbkPostStep(double simt, double, double) override {
        if (onPostStep) onPostStep(simt);
    }

    //! The vessel on a point (null when free).
    VESSEL* On(ATTACHMENTHANDLE point) const {
        OBJHANDLE h = GetAttachmentStatus(point);
        return h ? oapiGetVesselInterface(h) : nullptr;
    }

    ATTACHMENTHANDLE leftSRB = nullptr;   //!< child point 0
    ATTACHMENTHANDLE rightSRB = nullptr;  //!< child point 1
    ATTACHMENTHANDLE tank = nullptr;      //!< child point 2
    std::function<void(double simt)> onPostStep;
};

//! The entry points of a module linked into the test program.
inline orvex::host::ModuleExports LinkedModule(VESSEL* (*init)(OBJHANDLE, int), void (*exit)(VESSEL*),
                                               void (*initModule)(HINSTANCE) = nullptr,
                                               void (*exitModule)(HINSTANCE) = nullptr) {
    orvex::host::ModuleExports m;
    m.initModule = initModule;
    m.exitModule = exitModule;
    m.ovcInit = init;
    m.ovcExit = exit;
    return m;
}

inline orvex::host::ModuleExports StackCarrierModule() {
    return LinkedModule([](OBJHANDLE h, int f) -> VESSEL* { return new StackCarrier(h, f); },
                        [](VESSEL* v) { delete v; });
}

//! Registers the carrier's class "Orvex_TestCarrier" with a test host.
template <class TestHostT>
void AddStackCarrier(TestHostT& t) {
    t.addClass("Orvex_TestCarrier", "Module = OrvexTestCarrier\n");
    t.host().registerLinkedModule("OrvexTestCarrier", StackCarrierModule());
}

//! A free-flight state block at altitude alt_m above the equator on a circular orbit (alt_m > 0),
//! or falling straight down at fall_m_s when given.
inline std::string FlightState(double alt_m, double fall_m_s = -1.0) {
    const double r = 6.371e6 + alt_m;
    const double mu = 3.986004418e14;
    char buf[256];
    if (fall_m_s >= 0.0) {
        std::snprintf(buf, sizeof buf,
                      "  STATUS Orbiting Earth\n  RPOS %.3f 0 0\n  RVEL %.3f 0 0\n  AROT 0 0 0\n", r,
                      -fall_m_s);
    } else {
        std::snprintf(buf, sizeof buf,
                      "  STATUS Orbiting Earth\n  RPOS %.3f 0 0\n  RVEL 0 0 %.3f\n  AROT 0 0 0\n", r,
                      std::sqrt(mu / r));
    }
    return buf;
}

}  // namespace groundtest
