// Input and output ports on one line of a bundle.
//
// Ports never own their bundle. An unconnected port reads 0 V, is never set and drops writes;
// a port on a line beyond its bundle's count behaves the same through the bundle's bounds check.
#pragma once

#include "discsignals/DiscreteBundle.h"

namespace discsignals {

class DiscretePort {
  public:
    DiscretePort() = default;
    virtual ~DiscretePort() = default;

    //! Binds the port to one line; a null bundle leaves it unconnected. Always true.
    bool Connect(DiscreteBundle* bundle, unsigned short line);
    bool IsConnected() const { return bundle_ != nullptr; }

  protected:
    DiscreteBundle* bundle_ = nullptr;
    unsigned short line_ = 0;
};

class DiscInPort : public DiscretePort {
  public:
    ~DiscInPort() override = default;

    float GetVoltage() const;
    //! Connected and strictly above 4.7 V.
    bool IsSet() const;
    //! Connected and strictly above the threshold.
    bool IsAbove(float threshold) const;
};

class DiscOutPort : public DiscretePort {
  public:
    ~DiscOutPort() override = default;

    virtual void ResetLine();
    void SetLine();
    //! SetLine when on, ResetLine otherwise.
    void SetLine(bool on) { on ? SetLine() : ResetLine(); }
    void SetVoltage(float value);
};

}  // namespace discsignals
