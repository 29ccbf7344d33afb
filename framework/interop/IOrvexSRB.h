// What the orbiter calls on a separated solid rocket booster, a vessel of another module.
// Implemented by the booster class (classes "Orvex_LSRB", "Orvex_RSRB", "Orvex_LSRB_FWC",
// "Orvex_RSRB_FWC").
#pragma once

class IOrvexSRB {
  public:
    //! Right after the orbiter detached the booster: booster ignition time (simulation time),
    //! current thrust level and the fraction of propellant left; the booster burns on from there.
    virtual void SetPostSeparationParams(double ignitionTime, double thrustLevel,
                                         double propellantFraction) = 0;

  protected:
    // Boosters are vessels the host owns; nobody deletes one through this interface.
    ~IOrvexSRB() = default;
};
