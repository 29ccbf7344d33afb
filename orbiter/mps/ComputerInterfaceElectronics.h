// The computer interface of one controller channel: the digital computer unit's path to the rest of
// the controller, and the two watchdogs through which each channel judges the other's health.
//
// Scenario line: "CIE_ch%c bWDT" <expired 1> <expired 2>.
#pragma once

#include <orvex/types.h>

#include <array>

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

    void KickWatchdog(int watchdog);
    void ResetWatchdog(int watchdog);
    //! Latches the expiry when the watchdog was not kicked in this step.
    bool IsWatchdogExpired(int watchdog);
    //! Judges the other channel's watchdog, latching the expiry into it.
    bool IsOtherChannelFailed(int watchdog);

    int GetChannel() const { return channel_; }

  protected:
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
