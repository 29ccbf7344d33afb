// Input and output ports on one line of a bundle, and the one way a part connects its declared ports.
//
// Ports never own their bundle. An unconnected port reads 0 V, is never set and drops writes. A port is
// connected only to a line its bundle has: a null bundle or a line beyond the count leaves it
// unconnected, with a log line. A connected port is known to its bundle (for the wiring audit) until it
// is reconnected or destroyed, or the bundle goes away; a copy is connected where its original is.
//
// A connected port holds the address of its line's value: every part reads and writes its lines every
// frame, and a line the port was connected to always lies within its bundle's count, so a read or a
// write is one null test and one load or store.
#pragma once

#include <initializer_list>
#include <span>

#include "discsignals/DiscreteBundle.h"

namespace discsignals {

class DiscretePort {
  public:
    virtual ~DiscretePort();
    DiscretePort(const DiscretePort& other);
    DiscretePort& operator=(const DiscretePort& other);

    //! Binds the port to one line; false (logged, port unconnected) for a null bundle or a line
    //! beyond the bundle's count.
    bool Connect(DiscreteBundle* bundle, unsigned short line);
    bool IsConnected() const { return bundle_ != nullptr; }
    //! Grows whenever any port anywhere is connected, copied or loses its line: a part that keeps what
    //! it found out about its ports' wiring looks again when it changed.
    static unsigned long WiringChanges() { return wiringChanges_; }
    PortDirection GetDirection() const { return direction_; }
    unsigned short GetLine() const { return line_; }

  protected:
    explicit DiscretePort(PortDirection direction) : direction_(direction) {}

    DiscreteBundle* bundle_ = nullptr;
    //! The line's value in the bundle; null exactly while bundle_ is.
    float* value_ = nullptr;
    unsigned short line_ = 0;

  private:
    friend class DiscreteBundle;
    void Disconnect();

    PortDirection direction_;
    static inline unsigned long wiringChanges_ = 0;
};

class DiscInPort : public DiscretePort {
  public:
    DiscInPort() : DiscretePort(PortDirection::kRead) {}
    ~DiscInPort() override = default;
    DiscInPort(const DiscInPort&) = default;
    DiscInPort& operator=(const DiscInPort&) = default;

    float GetVoltage() const { return value_ != nullptr ? *value_ : 0.0f; }
    //! The address of the line's value, null while unconnected; valid until WiringChanges moves.
    const float* LineAddress() const { return value_; }
    //! Connected and strictly above 4.7 V.
    bool IsSet() const { return IsAbove(kSetThreshold); }
    //! Connected and strictly above the threshold.
    bool IsAbove(float threshold) const { return value_ != nullptr && *value_ > threshold; }
};

class DiscOutPort : public DiscretePort {
  public:
    DiscOutPort() : DiscretePort(PortDirection::kWrite) {}
    ~DiscOutPort() override = default;
    DiscOutPort(const DiscOutPort&) = default;
    DiscOutPort& operator=(const DiscOutPort&) = default;

    //! The address of the line's value, null while unconnected; valid until WiringChanges moves.
    float* LineAddress() const { return value_; }
    void ResetLine() { SetVoltage(0.0f); }
    void SetLine() { SetVoltage(kLineSet); }
    //! SetLine when on, ResetLine otherwise.
    void SetLine(bool on) { on ? SetLine() : ResetLine(); }
    void SetVoltage(float value) {
        if (value_ != nullptr) *value_ = value;
    }
};

//! What DiscInPort::IsSet and DiscOutPort::SetLine do, on a line address a port gave (null while
//! unconnected), for parts that keep their lines' addresses instead of visiting the ports.
inline bool LineIsSet(const float* line) {
    return line != nullptr && *line > kSetThreshold;
}
inline void DriveLine(float* line, bool on) {
    if (line != nullptr) *line = on ? kLineSet : 0.0f;
}

//! One declared port of a part: the catalogued bundle, the line, and the port (whose type says
//! whether the part reads or writes the line).
struct PortSpec {
    BundleSpec bundle;
    unsigned short line;
    DiscretePort* port;

    PortSpec(BundleSpec b, unsigned short l, DiscInPort& in) : bundle(b), line(l), port(&in) {}
    PortSpec(BundleSpec b, unsigned short l, DiscOutPort& out) : bundle(b), line(l), port(&out) {}
};

//! Creates (or finds) each declared port's bundle with its catalogue count and connects the port;
//! true when every port is connected (each failure is logged by the bundle manager or the port).
bool ConnectPorts(DiscreteBundleManager& bundles, std::span<const PortSpec> ports);
inline bool ConnectPorts(DiscreteBundleManager& bundles, std::initializer_list<PortSpec> ports) {
    return ConnectPorts(bundles, std::span<const PortSpec>(ports.begin(), ports.size()));
}

}  // namespace discsignals
