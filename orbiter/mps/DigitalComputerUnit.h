// The digital computer unit of one controller channel: it runs the controller software once per
// controller step while its channel is powered. The Block II unit with its word memory, software
// and boot routine derives from this base.
#pragma once

#include <orvex/types.h>

namespace mps {

class ComputerInterfaceElectronics;
class SSMEController;

class DigitalComputerUnit {
  public:
    DigitalComputerUnit(int channel, SSMEController* controller);
    virtual ~DigitalComputerUnit();

    DigitalComputerUnit(const DigitalComputerUnit&) = delete;
    DigitalComputerUnit& operator=(const DigitalComputerUnit&) = delete;

    //! Runs while the unit has no process.
    virtual void Boot() = 0;
    virtual void SaveState(FILEHANDLE) const {}
    virtual bool ParseLine(const char*) { return false; }
    //! Stores the time and, while the channel is powered, runs the unit; unpowered it stops.
    virtual void Step(double simT, double simDT);
    //! The channel's supply has just lost power.
    virtual void OnPowerLoss() {}

    void SetComputerInterface(ComputerInterfaceElectronics* cie) { cie_ = cie; }
    ComputerInterfaceElectronics* GetComputerInterface() const { return cie_; }
    int GetChannel() const { return channel_; }
    double GetTime() const { return time_; }
    double GetStepLength() const { return stepLength_; }

  protected:
    //! Called by Step while unpowered.
    virtual void Halt() {}

    int channel_;
    SSMEController* controller_;
    ComputerInterfaceElectronics* cie_ = nullptr;
    double time_ = 0.0;        //!< [s]
    double stepLength_ = 0.0;  //!< [s]
};

}  // namespace mps
