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
    //! Memory words from input electronics A (sources 0x0000..0x1FFF) or B (0x2000..0x3FFF).
    void DMARead(std::uint16_t source, std::uint16_t memoryAddress, int count);
    //! One data record of memory words towards the vehicle: port 1 primary, any other secondary.
    void DMAWrite(int port, std::uint16_t memoryAddress, int count);
    //! Changes whenever the words DMARead serves may have changed.
    unsigned GetInputGeneration() const;

    void KickWatchdog(int watchdog);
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
    bool IsOtherChannelFailed(int watchdog);

    int GetChannel() const { return channel_; }

  protected:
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
