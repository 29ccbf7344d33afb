// A stand-in for the launch stack in the platform tests: a vessel hung on the platform's "XHDP"
// point by its parent point "XS", with thrusters a test places, and the orbiter's side of the
// launch sequence (it finds the platform on its parent point by class name).
#pragma once

#include <interop/Lookup.h>
#include <orvex/host.h>

#include "core/module_loader.h"

namespace groundtest {

class TestStack : public VESSEL2 {
  public:
    TestStack(OBJHANDLE h, int fmodel) : VESSEL2(h, fmodel) {}

    void clbkSetClassCaps(FILEHANDLE) override {
        SetEmptyMass(100000);
        SetSize(30);
        SetPMI(_V(50, 50, 20));
        tank = CreatePropellantResource(1e6);
        // The point's frame equals the platform's, shifted to "XHDP".
        parentPoint = CreateAttachment(true, _V(0, 0, 0), _V(0, -1, 0), _V(0, 0, -1), "XS");
    }

    //! A thruster with vacuum and sea-level Isp alike, so its maximum thrust is maxThrust anywhere.
    THRUSTER_HANDLE AddEngine(const VECTOR3& pos, const VECTOR3& thrustDir, double maxThrust_N,
                              double isp_m_s, double level) {
        THRUSTER_HANDLE th = CreateThruster(pos, thrustDir, maxThrust_N, tank, isp_m_s, isp_m_s);
        SetThrusterLevel(th, level);
        return th;
    }

    //! The platform the stack stands on, as the orbiter's launch sequencer finds it.
    IOrvexMLP* Platform() const {
        OBJHANDLE h = GetAttachmentStatus(parentPoint);
        return h ? interop::AsLaunchPlatform(oapiGetVesselInterface(h)) : nullptr;
    }

    PROPELLANT_HANDLE tank = nullptr;
    ATTACHMENTHANDLE parentPoint = nullptr;
};

inline orvex::host::ModuleExports TestStackModule() {
    orvex::host::ModuleExports m;
    m.ovcInit = [](OBJHANDLE h, int f) -> VESSEL* { return new TestStack(h, f); };
    m.ovcExit = [](VESSEL* v) { delete v; };
    return m;
}

//! Platform at the Kennedy pad position, the stack on its "XHDP" point, the platform in focus.
inline const char* const kPlatformWithStack =
    "BEGIN_ENVIRONMENT\n  MJD 51544.75\nEND_ENVIRONMENT\n"
    "BEGIN_FOCUS\n  VESSEL MLP\nEND_FOCUS\n"
    "BEGIN_VESSELS\n"
    "MLP:Orvex_MLP\n  STATUS Landed Earth\n  POS -80.6040 28.6083\n  HEADING 0\nEND\n"
    "Stack:Orvex_TestStack\n  STATUS Landed Earth\n  POS -80.6040 28.6083\n  HEADING 0\n"
    "  ATTACHED 0:0,MLP\nEND\n"
    "END_VESSELS\n";

}  // namespace groundtest
