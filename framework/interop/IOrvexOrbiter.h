// What the launch site (the launch control center's countdown, the pad's tank vent) calls on the
// orbiter, a vessel of another module. Implemented by the orbiter class (class "OrvexVessel").
#pragma once

class IOrvexOrbiter {
  public:
    //! The tank load in percent of a full tank; -1 once the tank is gone.
    virtual short GetETPropellantPercent() const = 0;
    //! The launch time (MJD) for the orbiter's launch sequencer; false when it is refused.
    virtual bool SetLaunchMJD(double launchMJD) = 0;
    //! T-31 s: starts the launch sequencer, which counts to the launch time set before.
    virtual void StartRSLS() = 0;
    //! Whether the hydraulic systems hold pressure (the countdown holds from T-245 s without it).
    virtual bool HasHydraulicPressure() const = 0;
    //! The main engines' ignition preparation command.
    virtual void SendPSN4() = 0;

  protected:
    // Orbiters are vessels the host owns; nobody deletes one through this interface.
    ~IOrvexOrbiter() = default;
};
