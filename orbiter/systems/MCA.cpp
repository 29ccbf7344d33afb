#include "systems/MCA.h"

#include <orvex/oapi.h>

#include "Atlantis.h"

MCA::MCA(AtlantisSubsystemDirector* director, const std::string& name) : AtlantisSubsystem(director, name) {
    oapiWriteLog("(MCA::MCA)");
}

MCA::~MCA() = default;

void MCA::OnPropagate(double simT, double simDT, double) {
    for (Channel& c : channels_) {
        const bool enabled = c.enable.IsSet();
        c.outputA.SetLine(enabled && c.commandA.IsSet());
        c.outputB.SetLine(enabled && c.commandB.IsSet());
        c.controller.Propagate(simT, simDT);
    }
}
