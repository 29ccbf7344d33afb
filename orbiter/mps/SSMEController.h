// The Block II main-engine controller and the hardware around its computers.
//
// Two channels, A (0) and B (1), each with a power supply, input electronics, output electronics, a
// digital computer unit and a computer interface; one vehicle interface serves both. Commands arrive on
// three command channels of the vehicle interface and live for one controller step; valve commands
// leave through the output electronics into the engine's valves; sensor values flow from the engine
// through the input electronics; data records go back through the vehicle interface.
//
// Controller step: power supplies A, B; input electronics A, B; computer interfaces take the time;
// computer units A, B; vehicle interface (command registers cleared); output electronics A, B.
//
// Scenario lines: "VIE_WDTstate", "VIE_VehicleDataSwitch"; per output electronics
// "OE_ch%c StorageRegister", "OE_ch%c ONOFFCommandRegister", "OE_ch%c SH"; then the computer units'
// and computer interfaces' lines.
#pragma once

#include <discsignals/DiscPorts.h>
#include <orvex/types.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mps/ComputerInterfaceElectronics.h"
#include "mps/DigitalComputerUnit.h"
#include "mps/SSME.h"

namespace mps {

class EIU;
class SSMEController;

constexpr int CHANNEL_A = 0;
constexpr int CHANNEL_B = 1;
constexpr int CHANNELS = 2;
//! Words in a data record a computer sends towards the vehicle.
constexpr int DATA_RECORD_WORDS = 128;

//! The channel letter of scenario keys.
inline char ChannelLetter(int channel) {
    return channel == CHANNEL_A ? 'A' : 'B';
}

//! A channel's scenario key: the unit, "_ch", the channel letter, then a blank and the name
//! ("OE_chA SH"). Held in place, so a key looked for in every line builds no string.
class ChannelKey {
  public:
    ChannelKey(std::string_view unit, int channel, std::string_view name) {
        Put(unit);
        Put("_ch");
        const char letter = ChannelLetter(channel);
        Put({&letter, 1});
        Put(" ");
        Put(name);
        text_[size_] = '\0';
    }
    std::string_view View() const { return {text_.data(), size_}; }
    const char* CStr() const { return text_.data(); }

  private:
    void Put(std::string_view part) {
        const std::size_t n = std::min(part.size(), text_.size() - 1 - size_);
        std::copy_n(part.data(), n, text_.data() + size_);
        size_ += n;
    }
    std::array<char, 48> text_{};
    std::size_t size_ = 0;
};

class PowerSupplyElectronics {
  public:
    PowerSupplyElectronics(int channel, SSMEController* controller);
    virtual ~PowerSupplyElectronics();
    virtual void SaveState(FILEHANDLE) const {}
    virtual bool ParseLine(const char*) { return false; }

    void ConnectPower(discsignals::DiscreteBundle* bundle, unsigned short line) {
        power_.Connect(bundle, line);
    }
    //! Follows the power line; a supply that loses power reports it to the controller first.
    void Step();
    bool IsPowered() const { return powered_; }

  protected:
    int channel_;
    SSMEController* controller_;
    bool powered_ = true;  //!< a supply starts powered and reports a loss in its first unpowered step
    discsignals::DiscInPort power_;
};

class PowerSupplyElectronics_BLOCK_II : public PowerSupplyElectronics {
  public:
    using PowerSupplyElectronics::PowerSupplyElectronics;
};

class VehicleInterfaceElectronics {
  public:
    static constexpr int COMMAND_CHANNELS = 3;

    explicit VehicleInterfaceElectronics(SSMEController* controller);
    virtual ~VehicleInterfaceElectronics();
    virtual void SaveState(FILEHANDLE scn) const;
    virtual bool ParseLine(const char* line);
    //! Clears the command registers: a command word lives for one controller step.
    virtual void Step();
    virtual void SelectChannelBData() { vehicleDataChannelA_ = false; }
    virtual void SelectChannelAData() { vehicleDataChannelA_ = true; }

    //! Command channel 1..3; a word on an unpowered channel is lost.
    void WriteCommand(int commandChannel, std::uint16_t word);
    //! 0 on an unpowered or unknown channel.
    std::uint16_t ReadCommand(int commandChannel) const;
    //! Command channels 1..3 into words[0..2], each as ReadCommand reads it.
    void ReadCommands(std::uint16_t* words) const {
        for (int k = 0; k < COMMAND_CHANNELS; ++k) words[k] = ReadCommand(k + 1);
    }
    //! A record of computer channel A or B towards the vehicle, port 1; true when it was passed on.
    bool SendPrimaryData(const std::uint16_t* record, int computerChannel);
    //! The same on port 2.
    bool SendSecondaryData(const std::uint16_t* record, int computerChannel);
    //! SendPrimaryData and then SendSecondaryData of one record, with the sending channel judged once:
    //! the first judgement leaves nothing the second could see differently.
    void SendData(const std::uint16_t* record, int computerChannel);

    bool IsChannelADataSelected() const { return vehicleDataChannelA_; }
    bool GetWatchdogState() const { return watchdogFailed_; }

  protected:
    bool SendOnPort(int port, int supply, const std::uint16_t* record, int computerChannel);
    //! Whether the records of the computer channel go to the vehicle; follows channel A's watchdogs.
    bool SelectsChannel(int computerChannel);

    SSMEController* controller_;
    std::array<std::uint16_t, COMMAND_CHANNELS> commands_{};
    bool vehicleDataChannelA_ = false;  //!< true: channel A's records go to the vehicle
    bool watchdogFailed_ = true;        //!< channel A's watchdog status last seen
};

class VehicleInterfaceElectronics_BLOCK_II : public VehicleInterfaceElectronics {
  public:
    using VehicleInterfaceElectronics::VehicleInterfaceElectronics;
};

class InputElectronics {
  public:
    InputElectronics(int channel, SSME* engine, SSMEController* controller);
    virtual ~InputElectronics();
    virtual void SaveState(FILEHANDLE) const {}
    virtual bool ParseLine(const char*) { return false; }
    //! Samples the engine's sensor arrays and the output electronics' positions while powered.
    virtual void Step(double simT);

    //! The 16-bit word of a direct-memory-access code; 0 for a code that names no value.
    std::uint16_t GetData(std::uint16_t code) const { return GetDataRow(code)[code & 0xFFu]; }
    //! The row of 256 words a code lies in (bits 8..11 select it, bits 0..7 index it); a transfer
    //! copies from it without decoding each code.
    const std::uint16_t* GetDataRow(std::uint16_t code) const {
        return ((code >> 8) & 0xFu) == 0xFu ? sensorWords_.data() : otherWords_.data();
    }
    //! Changes whenever the data words may have changed: a transfer that saw the same count copied
    //! the words GetData serves now.
    unsigned GetDataGeneration() const { return generation_; }

  protected:
    //! The data words from the samples and positions; run whenever one of them changed.
    void UpdateDataWords();
    //! A sample of an array, 0 beyond its end.
    double Sample(int array, std::size_t k) const;

    int channel_;
    SSME* engine_;
    SSMEController* controller_;
    std::array<std::vector<double>, SSME::SENSOR_ARRAYS> samples_;
    //! The engine's arrays as last sampled: an unchanged array is not sampled again.
    std::array<std::vector<double>, SSME::SENSOR_ARRAYS> seenSensors_;
    std::array<double, VALVE_COUNT> measured_{};
    std::array<double, VALVE_COUNT> held_{};
    int sharedLeadingPc_ = 0;  //!< leading elements of sensor array 1 that both channels copy
    // What the last step looked at: an unchanged stamp spares comparing the values behind it.
    bool stampsSeen_ = false;
    unsigned seenSensorStamp_ = 0;    //!< the engine's sensor stamp
    unsigned seenPositionStamp_ = 0;  //!< the output electronics' position stamp
    unsigned generation_ = 0;         //!< bumped by UpdateDataWords
    // The words GetData serves, kept up to date by Step so that a read costs no conversion.
    std::array<std::uint16_t, 256> sensorWords_{};  //!< codes 0x_F__: arrays 1, 2, positions
    std::array<std::uint16_t, 256> otherWords_{};   //!< all other codes: arrays 4, 3
};

class InputElectronics_BLOCK_II : public InputElectronics {
  public:
    InputElectronics_BLOCK_II(int channel, SSME* engine, SSMEController* controller);
};

class OutputElectronics {
  public:
    enum Register : int { STORAGE = 0, ONOFF_1 = 1, ONOFF_2 = 2 };

    OutputElectronics(int channel, SSMEController* controller, SSME* engine);
    virtual ~OutputElectronics();
    virtual void SaveState(FILEHANDLE scn) const;
    virtual bool ParseLine(const char* line);
    //! Drives igniters and valve targets while powered and while at least one channel is healthy.
    virtual void Step(double simT);
    //! Taken from channel A while A is healthy, else from a healthy channel B; a taken word is decoded.
    //! Inline (below the controller): every valve command of every unit step comes through here.
    void WriteStorageRegister(std::uint16_t word, int writingChannel);
    //! Stores and decodes a word from a writer the controller takes words from.
    void TakeStorageWord(std::uint16_t word) {
        idleWordCount_ = 0;
        Take(word);
    }
    //! TakeStorageWord of each word to a and then b, word by word. Words that changed none of an
    //! output electronics' registers and met no unknown code are remembered there: the same words
    //! again, with no other write in between, would change nothing again, and are not decoded.
    static void TakeStorageWords(OutputElectronics& a, OutputElectronics& b, const std::uint16_t* words,
                                 int count);
    virtual std::uint16_t ReadStorageRegister() const { return storage_; }
    virtual std::uint16_t ReadRegister(int index) const;
    enum class Decoded { UNCHANGED, CHANGED, UNKNOWN };
    //! Decodes the storage register into the on/off or position registers.
    virtual Decoded CommandDecoder() = 0;
    virtual void GetCommandedPositions(double* positions) const;
    virtual void GetMeasuredPositions(double* positions);
    //! Changes whenever the commanded or the measured positions may have changed.
    unsigned GetPositionStamp() const { return commandWrites_ + engine_->GetValveMoves(); }

  protected:
    void ReadValvePositions();
    //! The words are those remembered: taking them again would change nothing.
    bool Repeats(const std::uint16_t* words, int count) const {
        return count > 0 && count == idleWordCount_ && std::equal(words, words + count, idleWords_.begin());
    }
    //! Stores and decodes a word; true when it changed nothing and its code was known.
    bool Take(std::uint16_t word) {
        storage_ = word;
        const Decoded decoded = CommandDecoder();
        if (decoded == Decoded::CHANGED) ++commandWrites_;
        return decoded == Decoded::UNCHANGED;
    }

    int channel_;
    SSMEController* controller_;
    SSME* engine_;
    double time_ = 0.0;  //!< [s] of the last step
    std::uint16_t storage_ = 0;
    // The words of the last TakeStorageWords call that changed nothing; a count of 0 after any other
    // write of the registers.
    static constexpr int IDLE_WORDS = 8;
    std::array<std::uint16_t, IDLE_WORDS> idleWords_{};
    int idleWordCount_ = 0;
    std::array<std::uint16_t, 2> onOff_{};
    std::array<double, VALVE_COUNT> commanded_{};  //!< 0..1, valve order
    //! Bumped by every change of the on/off or position registers (a word that decodes to what they
    //! hold already changes nothing).
    unsigned commandWrites_ = 0;
    std::array<double, VALVE_COUNT> measured_{};
    //! commandWrites_ plus the valves' target changes when Step last brought the targets to the
    //! commands: while it stands, every target is its command (or refused it) already.
    bool targetsSeen_ = false;
    unsigned seenTargetStamp_ = 0;
};

class OutputElectronics_BLOCK_II : public OutputElectronics {
  public:
    using OutputElectronics::OutputElectronics;
    //! Low nibble of the storage register: 1, 2 on/off registers; 3..7 position of CCV..OPOV.
    Decoded CommandDecoder() override;
};

class SSMEController {
  public:
    SSMEController(SSME* engine, const std::string& softwareVersion);
    virtual ~SSMEController();

    SSMEController(const SSMEController&) = delete;
    SSMEController& operator=(const SSMEController&) = delete;

    virtual void Step(double simT, double simDT) = 0;

    void SetEIU(EIU* eiu) { eiu_ = eiu; }
    //! Connects the power supplies to the engine's power-switch bundle.
    void Realize();
    //! 0 supply A, 1 supply B, 2 and 3 either.
    bool IsChannelPowered(int index) const {
        switch (index) {
            case 0:
                return supplies_[0]->IsPowered();
            case 1:
                return supplies_[1]->IsPowered();
            case 2:
            case 3:  // command channel 3 is fed by either supply, like channel 2
                return supplies_[0]->IsPowered() || supplies_[1]->IsPowered();
            default:
                return false;
        }
    }
    bool IsWatchdogExpired(int channel, int watchdog) {
        return interfaces_[Index(channel)]->IsWatchdogExpired(watchdog);
    }
    //! Either watchdog of a channel's computer interface has expired.
    bool IsChannelFailed(int channel) {
        return IsWatchdogExpired(channel, 0) || IsWatchdogExpired(channel, 1);
    }
    void OnPowerLoss(int channel);
    void CloseAllValves();

    // Forwarders for the computers and the engine interface unit.
    void VIE_WriteCommand(int commandChannel, std::uint16_t word) {
        vie_->WriteCommand(commandChannel, word);
    }
    std::uint16_t VIE_ReadCommand(int commandChannel) const { return vie_->ReadCommand(commandChannel); }
    bool VIE_SendPrimaryData(const std::uint16_t* record, int computerChannel) {
        return vie_->SendPrimaryData(record, computerChannel);
    }
    bool VIE_SendSecondaryData(const std::uint16_t* record, int computerChannel) {
        return vie_->SendSecondaryData(record, computerChannel);
    }
    void VIE_SendData(const std::uint16_t* record, int computerChannel) {
        vie_->SendData(record, computerChannel);
    }
    void VIE_ReadCommands(std::uint16_t* words) const { vie_->ReadCommands(words); }
    //! Hands a record to the engine interface unit on port 1 (primary) or 2 (secondary).
    void EIU_ReceiveData(int port, const std::uint16_t* record);
    void OE_WriteStorageRegister(int oe, std::uint16_t word, int writingChannel) {
        outputs_[Index(oe)]->WriteStorageRegister(word, writingChannel);
    }
    //! The output electronics take words from channel A while A is healthy, else from a healthy
    //! channel B.
    bool TakesOutputFrom(int writingChannel) {
        if (!IsChannelFailed(CHANNEL_A)) return writingChannel == CHANNEL_A;
        return writingChannel == CHANNEL_B && !IsChannelFailed(CHANNEL_B);
    }
    //! Each word to output electronics A and then B, as OE_WriteStorageRegister writes it; the writer is
    //! judged once, since storing a word changes no channel's health.
    void OE_WriteStorageRegisters(const std::uint16_t* words, int count, int writingChannel) {
        if (!TakesOutputFrom(writingChannel)) return;
        OutputElectronics::TakeStorageWords(*outputs_[0], *outputs_[1], words, count);
    }
    std::uint16_t OE_ReadStorageRegister(int oe) const { return outputs_[Index(oe)]->ReadStorageRegister(); }
    std::uint16_t OE_ReadRegister(int oe, int index) const {
        return outputs_[Index(oe)]->ReadRegister(index);
    }
    void GetCommandedPositions(int oe, double* positions) const {
        outputs_[Index(oe)]->GetCommandedPositions(positions);
    }
    void GetMeasuredPositions(int oe, double* positions) {
        outputs_[Index(oe)]->GetMeasuredPositions(positions);
    }
    unsigned GetPositionStamp(int oe) const { return outputs_[Index(oe)]->GetPositionStamp(); }

    void SaveState(FILEHANDLE scn) const;
    bool ParseLine(const char* line);

    SSME* GetEngine() const { return engine_; }
    const std::string& GetSoftwareVersion() const { return softwareVersion_; }
    VehicleInterfaceElectronics& GetVehicleInterface() const { return *vie_; }
    PowerSupplyElectronics& GetPowerSupply(int channel) const { return *supplies_[Index(channel)]; }
    InputElectronics& GetInputElectronics(int channel) const { return *inputs_[Index(channel)]; }
    OutputElectronics& GetOutputElectronics(int channel) const { return *outputs_[Index(channel)]; }
    ComputerInterfaceElectronics& GetComputerInterface(int channel) const {
        return *interfaces_[Index(channel)];
    }
    DigitalComputerUnit* GetComputerUnit(int channel) const { return units_[Index(channel)].get(); }
    //! Puts a computer unit in a channel and wires it to that channel's computer interface.
    void SetComputerUnit(int channel, std::unique_ptr<DigitalComputerUnit> unit);

  protected:
    static std::size_t Index(int channel) { return channel == CHANNEL_B ? 1u : 0u; }
    //! Wires each computer interface to its unit, both input electronics and the other interface.
    void ConnectComputerInterfaces();

    SSME* engine_;
    EIU* eiu_ = nullptr;
    std::string softwareVersion_;
    std::unique_ptr<VehicleInterfaceElectronics> vie_;
    std::array<std::unique_ptr<PowerSupplyElectronics>, CHANNELS> supplies_;
    std::array<std::unique_ptr<InputElectronics>, CHANNELS> inputs_;
    std::array<std::unique_ptr<OutputElectronics>, CHANNELS> outputs_;
    std::array<std::unique_ptr<DigitalComputerUnit>, CHANNELS> units_;
    std::array<std::unique_ptr<ComputerInterfaceElectronics>, CHANNELS> interfaces_;
    discsignals::DiscreteBundle* powerSwitches_ = nullptr;
};

class SSMEController_BLOCK_II : public SSMEController {
  public:
    SSMEController_BLOCK_II(SSME* engine, const std::string& softwareVersion);
    ~SSMEController_BLOCK_II() override;
    void Step(double simT, double simDT) override;
};

inline void OutputElectronics::WriteStorageRegister(std::uint16_t word, int writingChannel) {
    if (controller_->TakesOutputFrom(writingChannel)) TakeStorageWord(word);
}

// Read by every unit step for each command channel: inline, after the controller it asks.
inline std::uint16_t VehicleInterfaceElectronics::ReadCommand(int commandChannel) const {
    if (commandChannel < 1 || commandChannel > COMMAND_CHANNELS) return 0;
    return controller_->IsChannelPowered(commandChannel)
               ? commands_[static_cast<std::size_t>(commandChannel - 1)]
               : 0;
}

}  // namespace mps
