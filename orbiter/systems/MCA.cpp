#include "systems/MCA.h"

#include <orvex/oapi.h>

#include "Atlantis.h"

MCA::MCA(AtlantisSubsystemDirector* director, const std::string& name) : AtlantisSubsystem(director, name) {
    oapiWriteLog("(MCA::MCA)");
}

MCA::~MCA() = default;

void MCA::OnPropagate(double simT, double simDT, double) {
    if (wiringSeen_ != discsignals::DiscretePort::WiringChanges()) {
        for (std::size_t i = 0; i < CHANNELS; ++i)
            gated_[i] = channels_[i].outputA.IsConnected() || channels_[i].outputB.IsConnected();
        wiringSeen_ = discsignals::DiscretePort::WiringChanges();
    }
    for (std::size_t i = 0; i < CHANNELS; ++i) {
        Channel& c = channels_[i];
        if (gated_[i]) {
            const bool enabled = c.enable.IsSet();
            c.outputA.SetLine(enabled && c.commandA.IsSet());
            c.outputB.SetLine(enabled && c.commandB.IsSet());
        }
        c.controller.Propagate(simT, simDT);
    }
}
