// An engine interface unit: the vehicle's door to one main-engine controller. It passes command
// words to the controller's three command channels and keeps the latest data records the controller
// sends back, for the flight software to read.
//
// Ports: AC power inputs 1 and 2 on "O17_to_EIU_AC" (3 lines, from panel O17); the unit works while
// either is set. Unit 1 takes lines 1 and 0, unit 2 lines 0 and 2, unit 3 lines 2 and 1.
// No scenario lines: after a load both records are zero until the controller sends.
//
// Data-bus side: the orbiter has no data buses, so no bus cycle reaches the unit (BusCommand echoes).
#pragma once

#include <discsignals/DiscPorts.h>
#include <subsystems/AtlantisSubsystem.h>

#include <array>
#include <cstdint>
#include <string>

#include "OrbiterWiring.h"

namespace mps {

class SSME;

class EIU : public AtlantisSubsystem {
  public:
    static constexpr int PRIMARY_WORDS = 32;
    static constexpr int SECONDARY_WORDS = 6;
    static constexpr int BUS_TERMINALS = 4;
    static constexpr const char* POWER_BUNDLE = wiring::kO17ToEIUAC.name;
    static constexpr unsigned short POWER_LINES = wiring::kO17ToEIUAC.lines;

    // Command words the vehicle sends.
    static constexpr std::uint16_t START_ENABLE = 0xC000;
    static constexpr std::uint16_t START = 0xC400;
    static constexpr std::uint16_t SHUTDOWN_ENABLE = 0xC800;
    static constexpr std::uint16_t SHUTDOWN = 0xCC00;
    static constexpr std::uint16_t OXIDIZER_DUMP = 0xA400;
    static constexpr std::uint16_t TERMINATE_SEQUENCE = 0xD000;
    static constexpr std::uint16_t THROTTLE = 0xD400;  //!< plus a 10-bit level count
    static constexpr std::uint16_t PURGE_SEQUENCE_4 = 0xBC00;

    using PrimaryRecord = std::array<std::uint16_t, PRIMARY_WORDS>;
    using SecondaryRecord = std::array<std::uint16_t, SECONDARY_WORDS>;
    using BusReply = std::array<std::uint16_t, 3>;

    //! unit: 1..3, bound to main engine of the same number; registers with the engine's controller.
    EIU(AtlantisSubsystemDirector* director, const std::string& name, unsigned short unit, SSME* engine);
    ~EIU() override;

    void Realize() override;
    bool ParsesWholeLines() const override { return false; }

    //! Writes the word to command channels 1, 2, 3 of the controller while the unit is powered; false
    //! (and nothing written) without power. True says only that the unit was powered: each channel
    //! keeps the word only while the controller powers it.
    bool SendCommand(std::uint16_t word);
    //! Copies the primary record while powered; unpowered, the destination is left as it was.
    void GetPrimaryData(std::uint16_t* destination) const;
    void GetSecondaryData(std::uint16_t* destination) const;
    //! A record from the controller: port 1 primary (32 words), any other port secondary (6 words).
    //! Stored whatever the unit's power.
    void ReceiveData(int port, const std::uint16_t* record);

    //! The bus-device answer: the three input words repeated.
    BusReply BusCommand(int terminal, const BusReply& words) const;
    //! Terminal 0..3 name, "MIA1".."MIA4".
    static std::string BusTerminalName(int terminal);
    unsigned short GetBusAddress() const { return static_cast<unsigned short>(unit_ + 14); }

    bool IsPowered() const;
    unsigned short GetUnit() const { return unit_; }
    SSME* GetEngine() const { return engine_; }

  private:
    unsigned short unit_;
    SSME* engine_;
    std::array<discsignals::DiscInPort, 2> power_;
    PrimaryRecord primary_{};
    SecondaryRecord secondary_{};
};

}  // namespace mps
