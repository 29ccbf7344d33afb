// An engine interface unit: the vehicle's door to one main-engine controller. It passes command
// words to the controller's three command channels and keeps the latest data records the controller
// sends back, for the flight software to read.
//
// Ports: AC power inputs 1 and 2 on "O17_to_EIU_AC" (3 lines, from panel O17); the unit works while
// either is set. Unit 1 takes lines 1 and 0, unit 2 lines 0 and 2, unit 3 lines 2 and 1.
// No scenario lines: after a load both records are zero until the controller sends.
//
// Data-bus side: terminals "MIA1".."MIA4" (bus id unit + 14) on "FC5".."FC8". A command of mode
// ENGINE_COMMAND_MODE arriving on MIAk (k = 1..3) puts its first data word into command channel k of
// the controller; the main-engine program sends each word over FC5, FC6 and FC7, so the three
// channels fill as SendCommand fills them. An unpowered unit answers no command; a powered one answers
// every command with its own words.
#pragma once

#include <discsignals/DiscPorts.h>
#include <subsystems/AtlantisSubsystem.h>

#include <array>
#include <cstdint>
#include <string>

#include "OrbiterWiring.h"
#include "dps/ShuttleBus.h"

namespace mps {

class SSME;

class EIU : public AtlantisSubsystem, public dps::IConnectedToBus {
  public:
    static constexpr int PRIMARY_WORDS = 32;
    static constexpr int SECONDARY_WORDS = 6;
    static constexpr int BUS_TERMINALS = 4;
    //! Mode of a bus command that carries an engine command word (its first data word).
    static constexpr std::uint32_t ENGINE_COMMAND_MODE = 1;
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

    std::optional<dps::BusReply> BusCommand(dps::BusTerminal* terminal,
                                            const dps::BusCommandRecord& command) override;
    //! Terminal 0..3 name, "MIA1".."MIA4".
    static std::string BusTerminalName(int terminal);
    unsigned short GetBusAddress() const { return static_cast<unsigned short>(unit_ + 14); }
    //! Terminal 0..3 ("MIA1".."MIA4"); null for another index.
    dps::BusTerminal* GetBusTerminal(int terminal);

    bool IsPowered() const;
    unsigned short GetUnit() const { return unit_; }
    SSME* GetEngine() const { return engine_; }

  private:
    unsigned short unit_;
    SSME* engine_;
    std::array<discsignals::DiscInPort, 2> power_;
    PrimaryRecord primary_{};
    SecondaryRecord secondary_{};
    std::array<dps::BusTerminal, BUS_TERMINALS> terminals_;
};

}  // namespace mps
