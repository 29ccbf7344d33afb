// The hardware side of a general purpose computer and its memory image.
//
// GPC: 24 bus controllers, the first 20 bound as "MIA1".."MIA20" with bus id = GPC number, the last four
// unbound; four intercomputer terminals "ICCA".."ICCD" with the bus ids (n + k) mod 5 + 1, k = 1..4,
// for GPC number n; four discrete input words, one discrete output word and six discrete inputs, none
// of them connected (so the GPC leaves the propagate hook after its first frame).
//
// The GPC is the listener of its controllers. The flight software itself runs in the GPC software
// system; the GPC is its door to the data buses:
//   keyboard buses (controllers 6..9 on "DK1".."DK4"): in a bus cycle the GPC polls the display
//     processor's "DK" terminal and hands the crew entries it reads to the GPC software system;
//   Transmit(controller, terminal id, command): a command of the flight software onto a bus (the
//     main-engine program's command words to the engine interface units on "FC5".."FC7").
//
// AP101S adds a memory image of 262144 32-bit words (RAM32S), all 0 at construction. Scenario lines
// (in the GPC's block): "MEMORY <first word> <eight words>", in hexadecimal, one per group of eight
// words of which at least one is not 0; a line with a bad number or address is logged and ignored.
#pragma once

#include <discsignals/DiscMultiplex.h>
#include <discsignals/DiscPorts.h>
#include <subsystems/AtlantisSubsystem.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ZeroedWords.h"
#include "dps/ShuttleBus.h"

namespace dps {

class GPC : public AtlantisSubsystem, public IConnectedToBus {
  public:
    static constexpr int BUS_CONTROLLERS = 24;
    static constexpr int BOUND_CONTROLLERS = 20;
    static constexpr int ICC_TERMINALS = 4;
    //! Controllers 6..9 sit on the keyboard buses of display processors 1..4.
    static constexpr int FIRST_KEYBOARD_CONTROLLER = 6;
    static constexpr int KEYBOARD_BUSES = 4;
    //! Controllers 14..17 sit on "FC5".."FC8", the buses of the engine interface units; the engine
    //! commands go over the first three (one per command channel).
    static constexpr int FIRST_ENGINE_CONTROLLER = 14;
    static constexpr int ENGINE_COMMAND_BUSES = 3;

    GPC(AtlantisSubsystemDirector* director, const std::string& name, unsigned short gpcNumber);
    ~GPC() override;

    void OnPropagate(double simT, double simDT, double mjd) override;

    void BusCommandPhase(BusController* controller) override;
    void BusReadPhase(BusController* controller) override;
    //! A command to one of the intercomputer terminals is answered with its own words.
    std::optional<BusReply> BusCommand(BusTerminal* terminal, const BusCommandRecord& command) override;

    //! Sends the command through controller 1..24 to the terminals of that bus id; the first answer,
    //! none for another controller number, a controller on no bus, or no terminal answering.
    std::optional<BusReply> Transmit(int controller, std::int16_t terminalID,
                                     const BusCommandRecord& command);

    unsigned short GetGPCNumber() const { return gpcNumber_; }
    //! Controller 1..24; null for another number.
    BusController* GetController(int number);
    //! Intercomputer terminal 0..3 ("ICCA".."ICCD"); null for another index.
    BusTerminal* GetICCTerminal(int index);

  private:
    //! The keyboard bus 0..3 of one of this GPC's controllers; -1 for any other controller.
    int KeyboardBus(const BusController* controller) const;

    unsigned short gpcNumber_;
    std::array<discsignals::DiscDemultiplex16, 4> inputWords_;
    discsignals::DiscMultiplex16 outputWord_;
    std::array<BusController, BUS_CONTROLLERS> controllers_;
    std::array<BusTerminal, ICC_TERMINALS> icc_;
    std::array<discsignals::DiscInPort, 6> discreteInputs_;
};

//! A memory image addressed by byte: word a / 4; a 16-bit access takes the low half of the word when bit
//! 1 of the address is 0, else the high half.
class RAM32 {
  public:
    virtual ~RAM32() = default;
    virtual std::uint32_t GetSize() const = 0;  //!< in 32-bit words
    virtual std::uint16_t Read16(std::uint32_t address) const = 0;
    virtual std::uint32_t Read32(std::uint32_t address) const = 0;
    virtual float ReadFloat(std::uint32_t address) const = 0;
    virtual void Write16(std::uint32_t address, std::uint16_t value) = 0;
    virtual void Write32(std::uint32_t address, std::uint32_t value) = 0;
    virtual void WriteFloat(std::uint32_t address, float value) = 0;
    //! One "MEMORY" line; false when the line is no memory line, logged when its values are bad.
    virtual bool OnParseLine(const char* line);
    virtual void OnSaveState(FILEHANDLE scn) const;
    //! Memory images are not read or written as files; logged.
    virtual void ReadImage(const char* file);
    virtual void WriteImage(const char* file);

  protected:
    //! The first word at or after `from` that does not read 0; GetSize() when there is none.
    virtual std::uint32_t NextNonZeroWord(std::uint32_t from) const;
};

class RAM32S : public RAM32 {
  public:
    static constexpr std::uint32_t WORDS = 0x40000;
    //! What a read outside the memory answers (the float view: a quiet NaN).
    static constexpr std::uint32_t OUT_OF_RANGE = 0xAAAAAAAA;

    RAM32S();
    std::uint32_t GetSize() const override { return WORDS; }
    std::uint16_t Read16(std::uint32_t address) const override;
    std::uint32_t Read32(std::uint32_t address) const override;
    float ReadFloat(std::uint32_t address) const override;
    void Write16(std::uint32_t address, std::uint16_t value) override;
    void Write32(std::uint32_t address, std::uint32_t value) override;
    void WriteFloat(std::uint32_t address, float value) override;

  private:
    //! Words per block of the written-blocks map.
    static constexpr std::uint32_t BLOCK_WORDS = 1024;
    static constexpr std::uint32_t BLOCKS = WORDS / BLOCK_WORDS;

    std::uint32_t NextNonZeroWord(std::uint32_t from) const override;
    //! The cell of a word inside the memory, its block marked as written.
    std::uint32_t& CellForWrite(std::uint32_t word);

    ZeroedWords<std::uint32_t> cells_;
    //! Blocks ever written; a save skips the others without reading (and so mapping) their pages.
    std::array<std::uint64_t, BLOCKS / 64> written_{};
};

class AP101S : public GPC {
  public:
    AP101S(AtlantisSubsystemDirector* director, const std::string& name, unsigned short gpcNumber);
    ~AP101S() override;

    virtual void Reserved() {}
    bool OnParseLine(const char* line) override { return memory_.OnParseLine(line); }
    bool ParsesWholeLines() const override { return true; }
    void OnSaveState(FILEHANDLE scn) const override { memory_.OnSaveState(scn); }

    RAM32& GetMemory() { return memory_; }
    const RAM32& GetMemory() const { return memory_; }

  private:
    RAM32S memory_;
};

}  // namespace dps
