#include "OrvexChute.h"

#include <orvex/scenario_lines.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kInflationKey = "CHUTE_INFLATION";

}  // namespace

OrvexChute::OrvexChute(OBJHANDLE hVessel, int flightmodel) : VESSEL2(hVessel, flightmodel) {
    SetEmptyMass(10.0);
    mesh_ = oapiLoadMeshGlobal("Orvex/parachute");
    const VECTOR3 origin{0, 0, 0};
    meshIndex_ = AddMesh(mesh_, &origin);
    DefineAnimations();
    CreateVariableDragElement(&inflation_, kDragFactor, _V(0, 0, 0));
    // Without points of its own the host lets a vessel through the ground: the chute comes down on
    // the runway beside the orbiter and lies there.
    SetTouchdownPoints(_V(0, -kGroundClearance, 1.5), _V(-1.3, -kGroundClearance, -0.75),
                       _V(1.3, -kGroundClearance, -0.75));
}

void OrvexChute::DefineAnimations() {
    inflation_ = 1.0;
    // The mesh is modelled inflated; the collapsed chute is the whole mesh flattened along y.
    anim_ = CreateAnimation(1.0);
    inflationScale_ = std::make_unique<MGROUP_SCALE>(meshIndex_, nullptr, 0, _V(0, 0, 0), _V(1, 100, 1));
    AddAnimationComponent(anim_, 0.0, 1.0, inflationScale_.get());
}

void OrvexChute::clbkSaveState(FILEHANDLE scn) {
    VESSEL2::clbkSaveState(scn);
    oapiWriteScenario_float(scn, kInflationKey, inflation_);
}

void OrvexChute::clbkLoadStateEx(FILEHANDLE scn, void* status) {
    char* line = nullptr;
    while (oapiReadScenario_nextline(scn, line)) {
        if (const char* value = orvex::ScenarioKeyValue(line, kInflationKey)) {
            double v = 0.0;
            if (orvex::ReadScenarioNumber(value, v, orvex::kAnyFinite)) {
                inflation_ = std::clamp(v, 0.0, 1.0);
                SetAnimation(anim_, inflation_);
            } else {
                orvex::LogBadScenarioLine("OrvexChute::clbkLoadStateEx", GetName(), kInflationKey, line,
                                          orvex::FormatScenarioNumber(inflation_) + " kept");
            }
        } else {
            ParseScenarioLineEx(line, status);
        }
    }
}

void OrvexChute::clbkPreStep(double, double simdt, double) {
    if (inflation_ <= 0.0) return;
    std::snprintf(oapiDebugString(), 256, "Chute size: %f", inflation_);
    inflation_ = std::max(inflation_ - kDeflationRate * simdt, 0.0);
    SetAnimation(anim_, inflation_);
}
