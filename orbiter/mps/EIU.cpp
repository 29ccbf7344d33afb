/*
 * Relays command words to one engine controller and holds the newest data records it returns.
 * Commands arrive through SendCommand, which fills every command channel, or through BusCommand,
 * where the receiving terminal picks the channel; both need AC power and end in the controller's
 * VIE_WriteCommand. ReceiveData overwrites a stored record even without power, while the two
 * getters copy one out only with power. Without an engine or controller, commands are dropped
 * silently.
 */
#include "mps/EIU.h"

#include <algorithm>
#include <cstring>

#include "Atlantis.h"
#include "mps/SSME.h"
#include "mps/SSMEController.h"

namespace mps {

namespace {

//! Lines of "O17_to_EIU_AC" feeding AC inputs 1 and 2 of units 1..3: each line feeds two units.
constexpr unsigned short kPowerLines[3][2] = {{1, 0}, {0, 2}, {2, 1}};

}  // namespace

EIU::EIU(AtlantisSubsystemDirector* director, const std::string& name, unsigned short unit, SSME* engine)
    : AtlantisSubsystem(director, name), unit_(unit), engine_(engine) {
    // The unit number is already stored here, so the bus address is valid: unit 1 answers at 15,
    // unit 3 at 17.
    for (int t = 0; t < BUS_TERMINALS; ++t)
        terminals_[static_cast<std::size_t>(t)].Init(this, this, BusTerminalName(t),
                                                     static_cast<std::int16_t>(GetBusAddress()));
    // The engine must have its controller by now, since the registration is tried only here.
    if (engine_ && engine_->GetController()) engine_->GetController()->SetEIU(this);
}

// The director deletes the engines before the units, so the unit leaves its controller alone here.
EIU::~EIU() = default;

void EIU::Realize() {
    discsignals::DiscreteBundle* bundle = GetBundleManager()->CreateBundle(wiring::kO17ToEIUAC);
    // Also keeps the row index below inside the three-row table; a unit with another number gets
    // no power lines.
    if (unit_ < 1 || unit_ > 3) return;
    for (std::size_t i = 0; i < power_.size(); ++i) power_[i].Connect(bundle, kPowerLines[unit_ - 1u][i]);
}

bool EIU::IsPowered() const {
    return power_[0].IsSet() || power_[1].IsSet();
}

bool EIU::SendCommand(std::uint16_t word) {
    if (!IsPowered()) return false;
    if (engine_ && engine_->GetController()) {
        for (int channel = 1; channel <= VehicleInterfaceElectronics::COMMAND_CHANNELS; ++channel)
            engine_->GetController()->VIE_WriteCommand(channel, word);
    }
    return true;
}

// Records are copied with their fixed sizes, which the compiler writes as a few wide moves.
void EIU::GetPrimaryData(std::uint16_t* destination) const {
    // The destination must have room for all 32 words (64 bytes).
    if (destination && IsPowered()) std::memcpy(destination, primary_.data(), sizeof(PrimaryRecord));
}

void EIU::GetSecondaryData(std::uint16_t* destination) const {
    if (destination && IsPowered()) std::memcpy(destination, secondary_.data(), sizeof(SecondaryRecord));
}

void EIU::ReceiveData(int port, const std::uint16_t* record) {
    if (record == nullptr) return;
    // The port alone decides how much is read: the record must hold 32 words for port 1 and 6 for
    // any other.
    if (port == 1)
        std::memcpy(primary_.data(), record, sizeof(PrimaryRecord));
    else
        std::memcpy(secondary_.data(), record, sizeof(SecondaryRecord));
}

std::optional<dps::BusReply> EIU::BusCommand(dps::BusTerminal* terminal,
                                             const dps::BusCommandRecord& command) {
    if (!IsPowered()) return std::nullopt;
    // Terminals are told apart by address, not by name.
    const auto at = std::find_if(terminals_.begin(), terminals_.end(),
                                 [terminal](const dps::BusTerminal& t) { return &t == terminal; });
    // MIA1 gives channel 1. MIA4 gives 4, and a terminal not of this unit gives 5 because the
    // search ends past the array; both exceed the command channels, so such a command is echoed
    // but not passed on.
    const int channel = static_cast<int>(at - terminals_.begin()) + 1;
    if (command.mode == ENGINE_COMMAND_MODE && command.dataCount > 0 &&
        channel <= VehicleInterfaceElectronics::COMMAND_CHANNELS && engine_ && engine_->GetController())
        engine_->GetController()->VIE_WriteCommand(channel, command.DataWord(0));
    return dps::EchoReply(command);
}

dps::BusTerminal* EIU::GetBusTerminal(int terminal) {
    // The pointer leads into this unit's own array and must not outlive the unit.
    return terminal >= 0 && terminal < BUS_TERMINALS ? &terminals_[static_cast<std::size_t>(terminal)]
                                                     : nullptr;
}

std::string EIU::BusTerminalName(int terminal) {
    return "MIA" + std::to_string(terminal + 1);
}

}  // namespace mps
