// The interface through which tests and other modules reach a "TestVessel" after checking
// its class name: a static_cast from VESSEL*, because the host hands out the object
// ovcInit returned.
#pragma once

#include <orvex/host.h>

class TestVesselInterface : public VESSEL3 {
  public:
    using VESSEL3::VESSEL3;
    //! Frames stepped since creation plus the scenario's COUNTER.
    virtual int Counter() const = 0;
    //! Pre-steps whose simDT differed from simT minus the previous simT, or whose simT
    //! differed from the post-step's.
    virtual int TimeFaults() const = 0;
};
