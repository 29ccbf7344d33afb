/*
 * Polls the flags of the main-engine program after a simulation step and writes all six light
 * lines anew, so a light follows its flags and nothing is latched here; Realize must first have
 * found that program and connected the lines.
 */
#include "gpcsw/MPS_Dedicated_Display_Driver.h"

#include <discsignals/DiscreteBundle.h>

#include "Atlantis.h"
#include "gpcsw/SSME_SOP.h"

namespace dps {

MPS_Dedicated_Display_Driver::MPS_Dedicated_Display_Driver(SimpleGPCSystem* system)
    : SimpleGPCSoftware(system, "MPS_Dedicated_Display_Driver") {}

MPS_Dedicated_Display_Driver::~MPS_Dedicated_Display_Driver() = default;

void MPS_Dedicated_Display_Driver::Realize() {
    sop_ = dynamic_cast<SSME_SOP*>(FindSoftware("SSME_SOP"));
    Atlantis* sts = STS();
    if (sts == nullptr) return;
    discsignals::ConnectPorts(*sts->GetBundleManager(), Ports());
}

bool MPS_Dedicated_Display_Driver::OnMajorModeChange(unsigned int newMajorMode) {
    return newMajorMode == 101 || newMajorMode == 102 || newMajorMode == 103 || newMajorMode == 601;
}

void MPS_Dedicated_Display_Driver::OnPostStep(double, double, double) {
    Atlantis* sts = STS();
    if (sts == nullptr) return;
    // sop_ is null when the lookup or the cast in Realize fails. lit is then false, and the
    // short-circuit below keeps sop_ from being dereferenced while the lines are still written as
    // off.
    const bool lit = sts->HasTank() && sop_ != nullptr;
    for (int engine = 1; engine <= ENGINES; ++engine) {
        const auto i = static_cast<std::size_t>(engine - 1);
        red_[i].SetLine(lit &&
                        (sop_->GetShutdownPhaseFlag(engine) || sop_->GetPostShutdownPhaseFlag(engine)));
        yellow_[i].SetLine(lit &&
                           (sop_->GetElectricalLockupFlag(engine) || sop_->GetHydraulicLockupFlag(engine) ||
                            sop_->GetDataLossFlag(engine) || sop_->GetStatusBit2Flag(engine)));
    }
}

}  // namespace dps
