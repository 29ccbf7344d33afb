// The digital computer unit of one controller channel: a word memory and the controller software,
// which it runs once per controller step while its channel is powered: the current process, or the
// boot routine while it has none. The computer interface is its only path to the rest of the
// controller.
//
// Scenario lines: "DCU_ch%c SW" <process number, 0 = none>; while a process runs also
// "DCU_ch%c MEM" <the command history, power levels, timers and flags, M[9] .. M[17]>.
#pragma once

#include <orvex/types.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "ZeroedWords.h"
#include "mps/ComputerInterfaceElectronics.h"

namespace mps {

class SSMEController;
class SSMEControllerSW;

class DigitalComputerUnit {
  public:
    static constexpr int MEMORY_WORDS = 65536;
    //! First and last memory words a running process keeps across a save.
    static constexpr int SAVED_FIRST = 9;
    static constexpr int SAVED_LAST = 17;

    DigitalComputerUnit(int channel, SSMEController* controller, int memorySize = MEMORY_WORDS);
    virtual ~DigitalComputerUnit();

    DigitalComputerUnit(const DigitalComputerUnit&) = delete;
    DigitalComputerUnit& operator=(const DigitalComputerUnit&) = delete;

    //! Runs while the unit has no process.
    virtual void Boot() = 0;
    virtual void SaveState(FILEHANDLE scn) const;
    virtual bool ParseLine(const char* line);
    //! Stores the time and, while the channel is powered, runs the current process or the boot
    //! routine; unpowered the unit forgets its process.
    virtual void Step(double simT, double simDT);
    //! The channel's supply has just lost power.
    virtual void OnPowerLoss();

    // The computer interface's services, through which the software reaches the controller.
    std::uint16_t DIORead(std::uint16_t address) { return cie_ ? cie_->DIO(address, 0) : 0; }
    void DIOWrite(std::uint16_t address, std::uint16_t word) {
        if (cie_) cie_->DIO(static_cast<std::uint16_t>(address | 0x8000u), word);
    }
    void DMARead(std::uint16_t source, std::uint16_t memoryAddress, int count) {
        if (cie_) cie_->DMARead(source, memoryAddress, count);
    }
    void DMAWrite(int port, std::uint16_t memoryAddress, int count) {
        if (cie_) cie_->DMAWrite(port, memoryAddress, count);
    }
    // Per-step transfers in one call each, word for word what the single ones above would do.
    //! The three command channels into words[0..2].
    void DIOReadCommands(std::uint16_t* words) {
        if (cie_)
            cie_->ReadCommands(words);
        else
            words[0] = words[1] = words[2] = 0;
    }
    //! Each word to both output electronics.
    void DIOWriteOutputs(const std::uint16_t* words, int count) {
        if (cie_) cie_->WriteOutputs(words, count);
    }
    //! One record on port 1 and then port 2.
    void DMAWriteBoth(std::uint16_t memoryAddress, int count) {
        if (cie_) cie_->DMAWriteBoth(memoryAddress, count);
    }

    //! 0 (none) or 1..26; other numbers are refused.
    void SetProcess(int process);
    int GetProcess() const { return process_; }

    void SetComputerInterface(ComputerInterfaceElectronics* cie) { cie_ = cie; }
    ComputerInterfaceElectronics* GetComputerInterface() const { return cie_; }
    SSMEController* GetController() const { return controller_; }
    SSMEControllerSW* GetSoftware() const { return software_.get(); }
    int GetChannel() const { return channel_; }
    double GetTime() const { return time_; }
    double GetStepLength() const { return stepLength_; }
    std::uint16_t* GetMemory() { return memory_.data(); }
    const std::uint16_t* GetMemory() const { return memory_.data(); }
    int GetMemorySize() const { return static_cast<int>(memory_.size()); }

  protected:
    //! Called by Step while unpowered.
    virtual void Halt() {}

    int channel_;
    SSMEController* controller_;
    ComputerInterfaceElectronics* cie_ = nullptr;
    ZeroedWords<std::uint16_t> memory_;           //!< sized once: the software keeps a pointer to it
    std::unique_ptr<SSMEControllerSW> software_;  //!< none in units that run only a boot routine
    double time_ = 0.0;                           //!< [s]
    double stepLength_ = 0.0;                     //!< [s]
    int process_ = 0;                             //!< 0: none, boot routine
    bool savedWordsLoaded_ = false;               //!< a "MEM" line restored the process's words
};

class DigitalComputerUnit_BLOCK_II : public DigitalComputerUnit {
  public:
    //! Creates the controller software (version AD08), which writes its valve schedules.
    DigitalComputerUnit_BLOCK_II(int channel, SSMEController* controller);
    ~DigitalComputerUnit_BLOCK_II() override;

    void Boot() override;
};

}  // namespace mps
