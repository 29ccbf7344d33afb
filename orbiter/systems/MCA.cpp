#include "systems/MCA.h"

#include <orvex/oapi.h>

#include "Atlantis.h"

MCA::MCA(AtlantisSubsystemDirector* director, const std::string& name) : AtlantisSubsystem(director, name) {
    oapiWriteLog("(MCA::MCA)");
}

MCA::~MCA() = default;

namespace {
void Drive(discsignals::DiscOutPort& out, bool on) {
    if (on)
        out.SetLine();
    else
        out.ResetLine();
}
}  // namespace

void MCA::OnPropagate(double simT, double simDT, double) {
    for (Channel& c : channels_) {
        const bool enabled = c.enable.IsSet();
        Drive(c.outputA, enabled && c.commandA.IsSet());
        Drive(c.outputB, enabled && c.commandB.IsSet());
        c.controller.Propagate(simT, simDT);
    }
}
