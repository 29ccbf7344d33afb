#include "systems/MCA.h"

#include <orvex/oapi.h>

#include "Atlantis.h"

MCA::MCA(AtlantisSubsystemDirector* director, const std::string& name) : AtlantisSubsystem(director, name) {
    oapiWriteLog("(MCA::MCA)");
}

MCA::~MCA() = default;

void MCA::OnPropagate(double simT, double simDT, double) {
    if (wiringSeen_ != discsignals::DiscretePort::WiringChanges()) {
        gatedCount_ = 0;
        for (std::size_t i = 0; i < CHANNELS; ++i)
            if (channels_[i].outputA.IsConnected() || channels_[i].outputB.IsConnected())
                gated_[gatedCount_++] = static_cast<unsigned char>(i);
        wiringSeen_ = discsignals::DiscretePort::WiringChanges();
    }
    if (sourcesSeen_ != eps::ACMotorController::SourceChanges()) {
        fedCount_ = 0;
        for (std::size_t i = 0; i < CHANNELS; ++i)
            if (channels_[i].controller.HasSource()) fed_[fedCount_++] = static_cast<unsigned char>(i);
        sourcesSeen_ = eps::ACMotorController::SourceChanges();
    }
    // Gating reads only the commands and writes only the outputs, and a controller's step touches
    // neither: all gates before all controllers leaves every line and load as channel by channel.
    for (std::size_t k = 0; k < gatedCount_; ++k) {
        Channel& c = channels_[gated_[k]];
        const bool enabled = c.enable.IsSet();
        c.outputA.SetLine(enabled && c.commandA.IsSet());
        c.outputB.SetLine(enabled && c.commandB.IsSet());
    }
    for (std::size_t k = 0; k < fedCount_; ++k) channels_[fed_[k]].controller.Propagate(simT, simDT);
}
