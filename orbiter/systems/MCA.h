// A motor control assembly: eight channels, each gating two discrete commands through to two outputs
// while its enable input is set, and holding one AC motor controller the vessel may feed from a bus.
// No scenario state.
#pragma once

#include <discsignals/DiscPorts.h>
#include <subsystems/AtlantisSubsystem.h>

#include <array>
#include <string>

#include "systems/ACPower.h"

class MCA : public AtlantisSubsystem {
  public:
    static constexpr std::size_t CHANNELS = 8;

    struct Channel {
        discsignals::DiscInPort enable;
        discsignals::DiscOutPort outputA, outputB;
        discsignals::DiscInPort commandA, commandB;
        eps::ACMotorController controller{"MC"};
    };

    MCA(AtlantisSubsystemDirector* director, const std::string& name);
    ~MCA() override;

    //! Channel 0..7 for wiring; null for other indices.
    Channel* GetChannel(std::size_t index) { return index < CHANNELS ? &channels_[index] : nullptr; }

    void OnPropagate(double simT, double simDT, double mjd) override;

  private:
    std::array<Channel, CHANNELS> channels_;
    // A channel with neither output connected gates nothing anyone sees; only its controller steps.
    // The channels with an output, in channel order (most assemblies have none).
    std::array<unsigned char, CHANNELS> gated_{};
    std::size_t gatedCount_ = 0;
    // A controller without a source never carries a load; only the fed ones (most assemblies have
    // none) are stepped, in channel order.
    std::array<unsigned char, CHANNELS> fed_{};
    std::size_t fedCount_ = 0;
    unsigned long wiringSeen_ = ~0ul;   //!< DiscretePort::WiringChanges() when gated_ was found
    unsigned long sourcesSeen_ = ~0ul;  //!< ACMotorController::SourceChanges() when fed_ was found
};
