// The computer interface of one controller channel: the digital computer unit's path to the rest of
// the controller, and the two watchdogs through which each channel judges the other's health.
//
// Scenario line: "CIE_ch%c bWDT" <expired 1> <expired 2>.
#pragma once

#include <orvex/types.h>

#include <array>
#include <cstdint>

namespace mps {

class DigitalComputerUnit;
class InputElectronics;
class SSMEController;

class ComputerInterfaceElectronics {
  public:
    static constexpr int WATCHDOGS = 2;
    //! [s] slack of the other-channel test for rounding of the step times.
    static constexpr double KICK_SLACK_s = 0.00001;

    ComputerInterfaceElectronics(int channel, SSMEController* controller);
    virtual ~ComputerInterfaceElectronics();

    ComputerInterfaceElectronics(const ComputerInterfaceElectronics&) = delete;
    ComputerInterfaceElectronics& operator=(const ComputerInterfaceElectronics&) = delete;

    virtual void SaveState(FILEHANDLE scn) const;
    virtual bool ParseLine(const char* line);

    //! Wiring made by the controller's constructor.
    void Connect(DigitalComputerUnit* unit, InputElectronics* inputA, InputElectronics* inputB,
                 ComputerInterfaceElectronics* other);
    void SetTime(double simT, double simDT);

    //! Discrete input or output (bit 15 of the address set): output electronics registers and the
    //! vehicle interface's command channels. Unlisted addresses are logged and read 0.
    std::uint16_t DIO(std::uint16_t address, std::uint16_t word);
    //! The three command channels, as DIO reads of 0x2000, 0x2100 and 0x2200 read them.
    void ReadCommands(std::uint16_t* words);
    //! Each word to output electronics A and then B, as DIO writes to 0x8000 and 0x9000 write it.
    void WriteOutputs(const std::uint16_t* words, int count);
    //! Memory words from input electronics A (sources 0x0000..0x1FFF) or B (0x2000..0x3FFF).
    void DMARead(std::uint16_t source, std::uint16_t memoryAddress, int count);
    //! One data record of memory words towards the vehicle: port 1 primary, any other secondary.
    void DMAWrite(int port, std::uint16_t memoryAddress, int count);
    //! The record DMAWrite sends, on port 1 and then port 2.
    void DMAWriteBoth(std::uint16_t memoryAddress, int count);
    //! Changes whenever the words DMARead serves may have changed.
    unsigned GetInputGeneration() const;

    // Inline, with the expiry test below: every unit step kicks and judges both watchdogs.
    void KickWatchdog(int watchdog) {
        if (watchdog < 0 || watchdog >= WATCHDOGS) return;
        lastKick_[static_cast<std::size_t>(watchdog)] = now_;
    }
    void ResetWatchdog(int watchdog);
    //! Latches the expiry when the watchdog was not kicked in this step.
    bool IsWatchdogExpired(int watchdog) {
        if (watchdog < 0 || watchdog >= WATCHDOGS) return true;
        const auto n = static_cast<std::size_t>(watchdog);
        if (expired_[n]) return true;
        if (lastKick_[n] == now_) return false;
        expired_[n] = true;
        return true;
    }
    //! Judges the other channel's watchdog, latching the expiry into it.
    bool IsOtherChannelFailed(int watchdog) {
        if (other_ == nullptr || watchdog < 0 || watchdog >= WATCHDOGS) return true;
        const auto n = static_cast<std::size_t>(watchdog);
        if (other_->expired_[n]) return true;
        // Channel A runs first and sees B's kick of the previous step; B sees A's kick of this step.
        const double allowed = channel_ == 0 ? stepLength_ + KICK_SLACK_s : KICK_SLACK_s;
        if (now_ - other_->lastKick_[n] > allowed) {
            other_->expired_[n] = true;
            return true;
        }
        return false;
    }

    int GetChannel() const { return channel_; }

  protected:
    //! The record of a transfer: memory itself, or for a short one the buffer of a record's length
    //! filled with it, its words beyond the count or beyond the memory 0.
    const std::uint16_t* Record(std::uint16_t memoryAddress, int count, std::uint16_t* buffer) const;
    //! DMARead a row at a time, for a transfer that crosses a row or leaves the memory or the pages.
    void DMAReadRows(std::uint16_t source, std::uint16_t memoryAddress, int count);

    int channel_;
    DigitalComputerUnit* unit_ = nullptr;
    InputElectronics* inputA_ = nullptr;
    InputElectronics* inputB_ = nullptr;
    ComputerInterfaceElectronics* other_ = nullptr;
    SSMEController* controller_;
    std::array<double, WATCHDOGS> lastKick_{};  //!< [s] simulation time
    std::array<bool, WATCHDOGS> expired_{true, true};
    double now_ = 0.0;         //!< [s]
    double stepLength_ = 0.0;  //!< [s]
};

class ComputerInterfaceElectronics_BLOCK_II : public ComputerInterfaceElectronics {
  public:
    ComputerInterfaceElectronics_BLOCK_II(int channel, SSMEController* controller);
    ~ComputerInterfaceElectronics_BLOCK_II() override;
};

}  // namespace mps
