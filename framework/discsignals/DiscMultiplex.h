// Word packers over 16 discrete ports.
#pragma once

#include <array>
#include <cstdint>

#include "discsignals/DiscPorts.h"

namespace discsignals {

class DiscMultiplex {
  public:
    virtual ~DiscMultiplex() = default;
    virtual void Propagate(double simT, double simDT, double mjd);
};

//! A word and 16 outputs; nothing in the system writes the word, so Propagate drives nothing.
class DiscMultiplex16 : public DiscMultiplex {
  public:
    DiscMultiplex16() = default;
    ~DiscMultiplex16() override = default;
    void Propagate(double simT, double simDT, double mjd) override;

    std::uint16_t word = 0;
    std::array<DiscOutPort, 16> out;
};

//! Packs 16 inputs into a word: bit k is input k (input 15 the most significant bit).
class DiscDemultiplex16 : public DiscMultiplex {
  public:
    DiscDemultiplex16() = default;
    ~DiscDemultiplex16() override = default;
    void Propagate(double simT, double simDT, double mjd) override;
    //! False while no input is connected: the word then stays 0 whatever Propagate is called with.
    bool AnyInputConnected() const;

    std::uint16_t word = 0;
    std::array<DiscInPort, 16> in;
};

}  // namespace discsignals
